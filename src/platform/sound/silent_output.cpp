/*
 * Keeps a tone queue's time as one run, a start and a sum of units, which Tone extends or restarts
 * and ContinueAfter replaces.
 */
#include "platform/sound/silent_output.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/sound/tone_timing.h"

namespace veka {

SilentOutput::SilentOutput(std::string notice, WaitCheck check)
    : notice_(std::move(notice)), check_(std::move(check)) {}

std::string SilentOutput::TakeNotice() { return std::exchange(notice_, std::string()); }

// Sleeps at most one kWaitSlice at a time so that check_ is called between slices, and at least
// once even when `when` has already passed.
void SilentOutput::SleepUntil(Clock::time_point when) {
  for (;;) {
    check_();
    const Clock::time_point now = Clock::now();
    if (now >= when) return;
    std::this_thread::sleep_until(std::min(when, now + kWaitSlice));
  }
}

void SilentOutput::ContinueAfter(Clock::time_point start, std::int64_t units) {
  run_start_ = start;
  run_units_ = units;
  playing_ = units > 0;
}

void SilentOutput::Tone(double /*frequency*/, double ticks) {
  // Negated so that a NaN duration also ends up here instead of in the unit sum.
  if (!(ticks > 0)) {
    playing_ = false;  // the sounding tone ends now and nothing waits
    return;
  }
  const Clock::time_point now = Clock::now();
  const Clock::time_point previous_end = run_start_ + DurationOfUnits(run_units_);
  if (!playing_ || previous_end <= now) {
    // Nothing sounds: a new run starts now.
    run_start_ = now;
    run_units_ = 0;
    check_();
  } else {
    SleepUntil(previous_end);
  }
  // Added only after the wait, so a throw from check_ leaves the unstarted tone uncounted. With
  // 300 units in the run, a tone of 200 starts at 300 and the next one waits for 500.
  run_units_ += UnitsOfTicks(ticks);
  playing_ = true;
}

}  // namespace veka
