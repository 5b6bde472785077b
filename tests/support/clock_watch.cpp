#include "support/clock_watch.h"

#include <cstdio>

#include "core/tone_rules.h"
#include "support/screen_text.h"

namespace veka::testing {

namespace {

constexpr int kStartHour = 10;
constexpr int kTimeLength = 8;

// Seconds since the start of the day, or -1 when the text is no time.
int DaySeconds(const std::string& time) {
  int hour = 0;
  int minute = 0;
  int second = 0;
  char tail = 0;
  if (std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &tail) != 3) return -1;
  return (hour * 60 + minute) * 60 + second;
}

}  // namespace

ClockWatch::ClockWatch(VirtualMachine& vm, int row, int column, int start_microsecond)
    : vm_(vm), start_microsecond_(start_microsecond) {
  vm.SetTimeOfDay(kStartHour, 0, 0, start_microsecond);
  vm.ObserveWaits([this, row, column] {
    const std::string time = TextAt(vm_.presented(), row, column, kTimeLength);
    if (DaySeconds(time) < 0) return;
    if (shown_.empty() || shown_.back().time != time) shown_.push_back({time, vm_.now()});
  });
}

double ClockWatch::StartTick(const std::string& time) const {
  const double since_start = DaySeconds(time) - kStartHour * 3600 - start_microsecond_ * 1e-6;
  return since_start * kTicksPerSecond;
}

::testing::AssertionResult ClockWatch::EverySecondOnceAndOnTime(int seconds,
                                                                double most_late) const {
  if (static_cast<int>(shown_.size()) < seconds) {
    return ::testing::AssertionFailure()
           << "the clock showed " << shown_.size() << " seconds, expected " << seconds;
  }
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const Shown& s = shown_[i];
    if (i > 0 && DaySeconds(s.time) != DaySeconds(shown_[i - 1].time) + 1) {
      return ::testing::AssertionFailure() << shown_[i - 1].time << " was followed by " << s.time;
    }
    // The first second is the one the screen opened in; it may have begun long before.
    if (i == 0) continue;
    const double late = (s.first_tick - StartTick(s.time)) / kTicksPerSecond;
    if (late < 0 || late > most_late) {
      return ::testing::AssertionFailure()
             << s.time << " was shown " << late << " s after it began (at tick " << s.first_tick
             << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace veka::testing
