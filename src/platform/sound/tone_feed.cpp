#include "platform/sound/tone_feed.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/sound/tone_timing.h"

namespace veka {

namespace {

using std::chrono::nanoseconds;

// Beyond this the steady clock and a device's own clock may have drifted apart by more than a
// sample or so; a cut after so long a tone ends it where the sound has got to.
constexpr std::chrono::seconds kTimelineHorizon{10};

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
// A paused wait looks at its check at least this often, signal or none.
constexpr std::chrono::milliseconds kLongestPausedSleep{100};

// Whole frames in a span of time (none for a negative one), split so the product stays small.
std::int64_t FramesIn(nanoseconds span, int sample_rate) {
  if (span.count() <= 0) return 0;
  const std::int64_t seconds = span.count() / kNanosecondsPerSecond;
  const std::int64_t rest = span.count() % kNanosecondsPerSecond;
  return seconds * sample_rate + rest * sample_rate / kNanosecondsPerSecond;
}

nanoseconds DurationOfFrames(std::int64_t frames, int sample_rate) {
  return nanoseconds(frames / sample_rate * kNanosecondsPerSecond +
                     frames % sample_rate * kNanosecondsPerSecond / sample_rate);
}

timespec MonotonicTime(ToneFeed::Clock::time_point when) {
  const nanoseconds since_epoch = when.time_since_epoch();
  return {static_cast<time_t>(since_epoch.count() / kNanosecondsPerSecond),
          static_cast<long>(since_epoch.count() % kNanosecondsPerSecond)};
}

// True when the deadline passed without a post.
bool SleepUntil(sem_t& semaphore, ToneFeed::Clock::time_point when) {
  const timespec deadline = MonotonicTime(when);
  while (sem_clockwait(&semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno != EINTR) return true;  // ETIMEDOUT
  }
  return false;
}

// Nothing posts while the renderer is paused, so the wait is a plain sleep to the next boundary,
// one wake-up per tone. A signal ends it early (a sleep is never restarted after a handler), so
// the caller's check sees a termination request at once.
void SleepOnClockUntil(ToneFeed::Clock::time_point when) {
  const timespec deadline = MonotonicTime(when);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

}  // namespace

ToneFeed::ToneFeed(int sample_rate, WaitCheck check, int stalled_slices)
    : sample_rate_(sample_rate), check_(std::move(check)), stalled_slices_(stalled_slices), synth_(sample_rate) {
  sem_init(&wake_, 0, 0);
}

ToneFeed::~ToneFeed() { sem_destroy(&wake_); }

void ToneFeed::MarkRendererStopped() noexcept {
  renderer_stopped_.store(true, std::memory_order_release);
  sem_post(&wake_);
}

void ToneFeed::RendererFinished() noexcept {
  if (pause_asked_.exchange(false, std::memory_order_acq_rel)) {
    pauses_.fetch_add(1, std::memory_order_acq_rel);
    sem_post(&wake_);
    return;
  }
  MarkRendererStopped();
}

void ToneFeed::PauseWhenQuiet(const PausePolicy& policy, std::function<bool()> resume) {
  pause_ = policy;
  resume_ = std::move(resume);
}

void ToneFeed::TakeCommands() {
  Command command;
  while (commands_.TryPop(command)) {
    if (!command.cut) {
      synth_.Queue(command.request);
    } else if (command.request.timeline_frame == kNoFrame) {
      synth_.Cut();
    } else {
      synth_.CutAt(command.request.timeline_frame);
    }
  }
}

void ToneFeed::Publish() {
  frames_rendered_.store(synth_.frames_rendered(), std::memory_order_release);
  if (synth_.started_id() == published_id_) return;
  published_id_ = synth_.started_id();
  started_frame_.store(synth_.started_frame(), std::memory_order_relaxed);
  started_id_.store(published_id_, std::memory_order_release);
  sem_post(&wake_);
}

bool ToneFeed::PauseIfLongQuiet(int frames) {
  if (pause_.idle_frames <= 0) return false;
  quiet_frames_ = synth_.StaysSilent() ? quiet_frames_ + frames : 0;
  const bool idle = !synth_.IsPlaying();
  if (!idle && synth_.silences_in_a_row() < pause_.silences_in_a_row) return false;
  // A request that arrived meanwhile keeps the renderer going; one that arrives after this look
  // waits for the pause to be confirmed and is then taken by the program's thread.
  if (quiet_frames_ < (idle ? pause_.idle_frames : pause_.silence_frames) || !commands_.IsEmpty()) return false;
  quiet_frames_ = 0;
  pause_time_ = Clock::now();
  const std::int64_t ahead =
      synth_.frames_rendered() - run_start_frame_ - FramesIn(pause_time_ - run_start_time_, sample_rate_);
  pause_frame_ = synth_.frames_rendered() - std::max<std::int64_t>(ahead, 0);
  pause_asked_.store(true, std::memory_order_release);
  return true;
}

bool ToneFeed::Render(float* out, int frames, int channels) noexcept {
  if (fresh_run_) {
    fresh_run_ = false;
    run_start_frame_ = synth_.frames_rendered();
    run_start_time_ = Clock::now();
  }
  TakeCommands();
  synth_.Render(out, frames, channels);
  Publish();
  return !PauseIfLongQuiet(frames);
}

void ToneFeed::KeepTimeWhilePaused() {
  // Time first, then the requests: what was asked for now starts now.
  const std::int64_t now = pause_frame_ + FramesIn(Clock::now() - pause_time_, sample_rate_);
  synth_.Skip(now - synth_.frames_rendered());  // nothing until the queued frames would have played
  TakeCommands();
  Publish();
}

bool ToneFeed::ResumeIfAudible() {
  if (!RendererPaused()) return true;
  KeepTimeWhilePaused();
  if (synth_.StaysSilent()) return true;
  // From here on the renderer holds the synthesis again; starting it is what hands it over.
  ++resumes_;
  quiet_frames_ = 0;
  fresh_run_ = true;
  if (resume_()) return true;
  renderer_stopped_.store(true, std::memory_order_release);
  return false;
}

ToneFeed::Clock::time_point ToneFeed::NextBoundaryWhilePaused() const {
  if (!synth_.IsPlaying()) return Clock::time_point::max();
  return pause_time_ + DurationOfFrames(synth_.CurrentEndFrame() - pause_frame_, sample_rate_);
}

// A callback runs every few milliseconds. Counting whole slices without one, rather than reading
// the clock, keeps a program that was suspended and resumed (Ctrl-Z) from looking like a lost device.
template <typename Done>
ToneFeed::Outcome ToneFeed::WaitFor(Done done) {
  int silent_slices = 0;
  std::int64_t last_frames = frames_rendered();
  for (;;) {
    if (renderer_stopped_.load(std::memory_order_acquire) || !ResumeIfAudible()) return Outcome::kRendererStopped;
    if (done()) return Outcome::kDone;
    check_();
    if (RendererPaused()) {
      SleepOnClockUntil(std::min(Clock::now() + kLongestPausedSleep, NextBoundaryWhilePaused()));
      continue;
    }
    const bool timed_out = SleepUntil(wake_, Clock::now() + kWaitSlice);
    const std::int64_t frames = frames_rendered();
    if (frames != last_frames) {
      last_frames = frames;
      silent_slices = 0;
    } else if (timed_out && ++silent_slices >= stalled_slices_) {
      return Outcome::kRendererStopped;
    }
  }
}

ToneFeed::Outcome ToneFeed::Push(const Command& command) {
  return WaitFor([&] { return commands_.TryPush(command); });
}

std::int64_t ToneFeed::TimelineFrame() const {
  if (!last_start_known_) return kNoFrame;
  const Clock::duration since = Clock::now() - last_start_time_;
  if (since > kTimelineHorizon) return kNoFrame;
  return last_start_frame_ + FramesIn(since, sample_rate_);
}

ToneFeed::Outcome ToneFeed::Tone(double frequency, double ticks) {
  if (renderer_stopped_.load(std::memory_order_acquire)) return Outcome::kRendererStopped;
  if (!(ticks > 0)) {
    const Outcome pushed = Push({.cut = true, .request = {.timeline_frame = TimelineFrame()}});
    if (pushed == Outcome::kDone && RendererPaused()) KeepTimeWhilePaused();
    return pushed;
  }

  const ToneRequest request{.id = ++next_id_,
                            .frequency = frequency,
                            .units = UnitsOfTicks(ticks),
                            .timeline_frame = TimelineFrame()};
  try {
    const Outcome pushed = Push({.cut = false, .request = request});
    if (pushed != Outcome::kDone) return pushed;
    const Outcome started = WaitFor([&] { return started_id() >= request.id; });
    if (started == Outcome::kDone) {
      last_start_known_ = true;
      last_start_frame_ = started_frame();
      last_start_time_ = Clock::now();
    }
    return started;
  } catch (...) {
    // The program is ending: the tone it no longer waits for must not sound on its own.
    commands_.TryPush({.cut = true, .request = {}});
    throw;
  }
}

}  // namespace veka
