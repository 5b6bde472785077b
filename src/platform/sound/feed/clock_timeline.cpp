/*
 * Converts between frame numbers and steady-clock times around one anchor, a frame paired with the
 * moment it is heard. Both directions round down, so times before the anchor follow the same rule
 * as those after it. CatchUp turns the present time into a frame and skips the synthesis by the
 * difference.
 */
#include "platform/sound/feed/clock_timeline.h"

namespace veka {

namespace {
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Floor division for a positive divisor.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  // Division truncates towards zero: -1 / 48000 gives 0 with remainder -1, so one is taken off.
  return value % divisor < 0 ? quotient - 1 : quotient;
}
}  // namespace

std::int64_t FramesIn(std::chrono::nanoseconds span, int sample_rate) {
  const std::int64_t seconds = FloorDivide(span.count(), kNanosecondsPerSecond);
  // Never negative: -1 ms at 48000 splits into second -1 and 999,000,000 ns, giving -48000 + 47952
  // = -48 frames.
  const std::int64_t rest = span.count() - seconds * kNanosecondsPerSecond;
  return seconds * sample_rate + rest * sample_rate / kNanosecondsPerSecond;
}

std::chrono::nanoseconds DurationOfFrames(std::int64_t frames, int sample_rate) {
  const std::int64_t seconds = FloorDivide(frames, sample_rate);
  const std::int64_t rest = frames - seconds * sample_rate;
  return std::chrono::nanoseconds(seconds * kNanosecondsPerSecond + rest * kNanosecondsPerSecond / sample_rate);
}

ClockTimeline::ClockTimeline(int sample_rate) : sample_rate_(sample_rate), anchor_time_(Clock::now()) {}

void ClockTimeline::Anchor(std::int64_t frame, Clock::time_point heard_at) {
  anchor_frame_ = frame;
  anchor_time_ = heard_at;
}

std::int64_t ClockTimeline::FrameAt(Clock::time_point when) const {
  return anchor_frame_ + FramesIn(when - anchor_time_, sample_rate_);
}

ClockTimeline::Clock::time_point ClockTimeline::TimeOf(std::int64_t frame) const {
  return anchor_time_ + std::chrono::duration_cast<Clock::duration>(DurationOfFrames(frame - anchor_frame_, sample_rate_));
}

void ClockTimeline::CatchUp(ToneSynth& synth, Clock::time_point now) const {
  synth.Skip(FrameAt(now) - synth.frames_rendered());
}

}  // namespace veka
