#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/sound/audio_output.h"
#include "platform/sound/wait_check.h"

namespace veka {

// The tone queue without a device: nothing sounds, but every request waits for the tone before it
// exactly as long as the sound would have, by sleeping to each tone's start on the steady clock.
// Starts are computed like the sample positions of the real output, from the run's start and the
// sum of its units, so the silent program keeps the same timing without drift.
class SilentOutput : public AudioOutput {
 public:
  using Clock = std::chrono::steady_clock;

  // `notice` is what TakeNotice gives once (it may be empty).
  SilentOutput(std::string notice, WaitCheck check);

  // Takes over a tone that started at `start` and lasts `units`, so that the next request waits
  // for its end (a sound output that lost its device hands over this way).
  void ContinueAfter(Clock::time_point start, std::int64_t units);

  void Tone(double frequency, double ticks) override;
  bool HasSound() const override { return false; }
  std::string TakeNotice() override;

 private:
  void SleepUntil(Clock::time_point when);

  std::string notice_;
  WaitCheck check_;
  bool playing_ = false;
  Clock::time_point run_start_;
  std::int64_t run_units_ = 0;  // from the run's start to the end of the last tone requested
};

}  // namespace veka
