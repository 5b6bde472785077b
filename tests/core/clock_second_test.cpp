#include "core/clock_second.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/tone_rules.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::TestRig;

constexpr double kMargin = kPastTheSecondTicks;

LocalDateTime At(int second, int microsecond) { return {2026, 12, 22, 10, 0, second, microsecond}; }

TEST(ClockSecond, TheNextReadingIsDueJustPastTheNextBeat) {
  struct Case {
    int microsecond;
    int beats_per_second;
    double seconds;  // to the next beat, before the margin
  };
  const Case cases[] = {
      {0, 1, 1},
      {500'000, 1, 0.5},
      {999'999, 1, 1e-6},
      {0, 2, 0.5},
      {499'999, 2, 1e-6},
      {500'000, 2, 0.5},
      {750'000, 2, 0.25},
      // Parts that do not divide a second into whole microseconds still end on the second.
      {999'000, 3, 0.001},
      {333'000, 3, 1.0 / 3 - 0.333},
      // Out of range is taken as the nearest end of the second: never negative, never longer.
      {-5, 1, 1},
      {2'000'000, 1, 1e-6},
      {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TicksUntilNextBeat(At(7, c.microsecond), c.beats_per_second),
                c.seconds * kTicksPerSecond + kMargin, 1e-9)
        << c.microsecond << " us, " << c.beats_per_second << " a second";
  }
  // The margin keeps the lag of a shown second far below what a reader notices.
  EXPECT_LT(kMargin / kTicksPerSecond, 0.05);
}

TEST(ClockSecond, SameSecondLooksAtEveryFieldButTheFraction) {
  const LocalDateTime a = At(7, 100);
  EXPECT_TRUE(SameSecond(a, At(7, 999'999)));
  for (int LocalDateTime::*field : {&LocalDateTime::year, &LocalDateTime::month,
                                     &LocalDateTime::day, &LocalDateTime::hour,
                                     &LocalDateTime::minute, &LocalDateTime::second}) {
    LocalDateTime b = a;
    b.*field += 1;
    EXPECT_FALSE(SameSecond(a, b));
  }
}

// Services' wait for the next second, on a virtual day that starts at 10:00:00.25.
TEST(ClockSecond, TheWaitEndsAtTheNextSecondOrAtOnceWhenTheShownOneIsOver) {
  struct Case {
    const char* what;
    bool shows_time;         // the screen read the time before the wait
    double seconds_between;  // passing between that reading and the wait
    int beats_per_second;
    double waited;           // ticks, as returned and as passed on the virtual clock
  };
  const double rest_of_first_second = 0.75 * kTicksPerSecond + kMargin;
  const Case cases[] = {
      {"shown and still current", true, 0, 1, rest_of_first_second},
      {"shown, and later in the same second", true, 0.5, 1, 0.25 * kTicksPerSecond + kMargin},
      {"shown, and its second is over: no wait, so it is never skipped", true, 0.8, 1, 0},
      {"nothing shown: a second that turned unseen needs no hurry", false, 0.8, 1,
       0.95 * kTicksPerSecond + kMargin},
      {"two beats a second: to the half", true, 0, 2, 0.25 * kTicksPerSecond + kMargin},
      {"two beats a second, past the half", true, 0.4, 2, 0.35 * kTicksPerSecond + kMargin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRig rig;
    rig.vm.SetTimeOfDay(10, 0, 0, 250'000);
    rig.vm.EndRunsAt(100);
    Services& s = rig.app.services;
    // An earlier wait starts every case afresh.
    rig.vm.PressAt(0, KeyToken::Char('x'));
    s.WaitForInputOrClockBeat();
    (void)s.ReadKey();
    if (c.shows_time) s.PrintAt(1, 1, s.TimeString());
    rig.vm.Delay(std::chrono::microseconds(static_cast<long long>(c.seconds_between * 1e6)));
    const double before = rig.vm.now();
    // The virtual clock tells whole microseconds.
    EXPECT_NEAR(s.WaitForInputOrClockBeat(c.beats_per_second), c.waited, 1e-4);
    EXPECT_NEAR(rig.vm.now() - before, c.waited, 1e-4);
  }
}

TEST(ClockSecond, TheWaitEndsForAKeyAtOnce) {
  TestRig rig;
  rig.vm.PressAt(5, KeyToken::Char('k'));
  rig.app.services.WaitForInputOrClockBeat();
  EXPECT_DOUBLE_EQ(rig.vm.now(), 5);
  EXPECT_TRUE(rig.app.services.ReadKey().IsChar('k'));
}

}  // namespace
}  // namespace veka
