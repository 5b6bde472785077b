#pragma once

#include <chrono>
#include <cstdint>

#include "platform/sound/tone_synth.h"

namespace veka {

// The tone queue's time while no stream renders it: the stream is stopped, still starting,
// stalled, lost, or there never was one. It holds where the synthesis's frames meet the steady
// clock (the frame being heard at a given moment) and moves the synthesis on with the clock, so
// every boundary keeps its place; a stream that runs again joins at the frame this says is being
// heard. This is the terminal's one silent timing: a run without a device is this all along.
class ClockTimeline {
 public:
  using Clock = std::chrono::steady_clock;

  // Frame 0 is heard at the moment of construction.
  explicit ClockTimeline(int sample_rate);

  // From now on `frame` is heard at `heard_at`.
  void Anchor(std::int64_t frame, Clock::time_point heard_at);
  // The frame heard at `when` (the last one begun by then).
  std::int64_t FrameAt(Clock::time_point when) const;
  // When `frame` is heard.
  Clock::time_point TimeOf(std::int64_t frame) const;
  // Moves the synthesis on to the frame heard at `now`, past every boundary on the way; it
  // never goes back.
  void CatchUp(ToneSynth& synth, Clock::time_point now) const;

 private:
  int sample_rate_;
  std::int64_t anchor_frame_ = 0;
  Clock::time_point anchor_time_;
};

// Whole frames in a span of time (negative for a negative span, rounded towards minus infinity),
// split so that the products stay small.
std::int64_t FramesIn(std::chrono::nanoseconds span, int sample_rate);
// The time `frames` take, to the nanosecond below.
std::chrono::nanoseconds DurationOfFrames(std::int64_t frames, int sample_rate);

}  // namespace veka
