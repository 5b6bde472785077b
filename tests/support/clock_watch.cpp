#include "support/clock_watch.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/tone_rules.h"
#include "support/screen_text.h"

namespace veka::testing {

namespace {

constexpr int kStartHour = 10;
constexpr int kSecondsPerHour = 3600;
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

struct Shown {
  std::string time;
  double first_tick;  // the first poll or wait that found it on the screen
};

// Each second the clock showed, from the polls and waits of a run.
std::vector<Shown> WatchClock(TestRig& rig, const std::function<void(App&)>& screen, int row,
                              int column) {
  std::vector<Shown> shown;
  VirtualMachine& vm = rig.vm;
  vm.ObserveWaits([&] {
    const std::string time = TextAt(vm.presented(), row, column, kTimeLength);
    if (DaySeconds(time) < 0) return;
    if (shown.empty() || shown.back().time != time) shown.push_back({time, vm.now()});
  });
  const bool idle = rig.RunUntilIdle(screen);
  vm.ObserveWaits(nullptr);
  if (!idle) ADD_FAILURE() << "the screen ended before its time was up";
  return shown;
}

}  // namespace

::testing::AssertionResult ShowsEverySecondOnTime(TestRig& rig,
                                                  const std::function<void(App&)>& screen,
                                                  int row, int column, int start_microsecond,
                                                  int seconds, double most_late) {
  rig.vm.SetTimeOfDay(kStartHour, 0, 0, start_microsecond);
  rig.vm.EndRunsAt(seconds * kTicksPerSecond);
  const std::vector<Shown> shown = WatchClock(rig, screen, row, column);
  if (static_cast<int>(shown.size()) < seconds) {
    return ::testing::AssertionFailure()
           << "the clock showed " << shown.size() << " seconds, expected " << seconds;
  }
  for (std::size_t i = 1; i < shown.size(); ++i) {
    const Shown& s = shown[i];
    if (DaySeconds(s.time) != DaySeconds(shown[i - 1].time) + 1) {
      return ::testing::AssertionFailure() << shown[i - 1].time << " was followed by " << s.time;
    }
    // The first second is the one the screen opened in, which began before; the others must
    // come as they begin.
    const double began = (DaySeconds(s.time) - kStartHour * kSecondsPerHour) -
                         start_microsecond * 1e-6;
    const double late = s.first_tick / kTicksPerSecond - began;
    if (late < 0 || late > most_late) {
      return ::testing::AssertionFailure()
             << s.time << " was shown " << late << " s after it began (at tick " << s.first_tick
             << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace veka::testing
