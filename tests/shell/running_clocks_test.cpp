// The two screens with a running clock, the main menu and the note pad, over more than a minute
// started at several points of a second: every second once, each within 0.12 s of its start, and
// no more waits than the clock and the note pad's blink need.
#include <gtest/gtest.h>

#include <functional>

#include "core/tone_rules.h"
#include "ham/note_pad.h"
#include "shell/main_menu.h"
#include "support/clock_watch.h"
#include "support/test_rig.h"

namespace veka {
namespace {

constexpr int kSeconds = 75;
constexpr double kMostLateSeconds = 0.12;

struct ClockScreen {
  const char* name;
  std::function<void(App&)> run;
  int row, column;
  double waits_per_second;
};

TEST(RunningClocks, ShowEverySecondOnceAndOnTimeWakingOnlyWhenSomethingIsDue) {
  const ClockScreen screens[] = {
      {"main menu", MainMenu, 3, 10, 1},
      // The block's blink keeps step with the clock, a phase each half second.
      {"note pad", NotePad, 21, 10, 2},
  };
  for (const ClockScreen& c : screens) {
    for (const int start_microsecond : {0, 250'000, 999'000, 999'999}) {
      SCOPED_TRACE(::testing::Message() << c.name << " from " << start_microsecond << " us");
      testing::TestRig rig;
      rig.app.settings.ClockWorking = LetterFlag::Yes();
      EXPECT_TRUE(testing::ShowsEverySecondOnTime(rig, c.run, c.row, c.column, start_microsecond,
                                                  kSeconds, kMostLateSeconds));
      EXPECT_LE(rig.vm.waits(), kSeconds * c.waits_per_second + 2);
    }
  }
}

}  // namespace
}  // namespace veka
