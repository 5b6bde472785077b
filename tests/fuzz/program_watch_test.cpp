/*
 * Breaks the program's settings or screen by hand and expects the watch to report it, with no real
 * key loop running. A watch takes its baseline at its first check, so the tests check once, change
 * something, then check again. The stack frame addresses are invented numbers, since the watch
 * only compares them.
 */
#include "fuzz/program_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/test_rig.h"

namespace veka::fuzz {
namespace {

// The watch must see each kind of fault it is there for; otherwise a clean fuzzing run proves
// nothing.
struct Fault {
  const char* what;
  std::function<void(App&)> make;
  // A fragment of the expected report, so the wording around it may change freely.
  const char* said;
};

void ShowTitle(App& app, int row, int column, const char* title) { app.services.PrintAt(row, column, title); }

TEST(ProgramWatch, NoticesEachKindOfFault) {
  const Fault kFaults[] = {
      {"a colour past its range", [](App& a) { a.settings.BackgroundColor = 8; }, "BackgroundColor is 8"},
      {"a pause below zero", [](App& a) { a.settings.PauseLength = -1; }, "PauseLength is -1"},
      {"an echo line too long", [](App& a) { a.settings.EchoLine = std::string(60, 'E'); },
       "EchoLine is 60"},
      {"a borrowed keyer left behind on a menu",
       [](App& a) {
         // 2 lies within 1..65, so the range rule passes and only the comparison with the starting
         // length of 1 can fail.
         a.settings.DitLength = 2;
         ShowTitle(a, 5, 26, "Beginners Training Menu");
       },
       "the user had set 1000, 1, 3, 1, 3"},
      {"the echo left on in the Beginners menu",
       [](App& a) { ShowTitle(a, 5, 26, "Beginners Training Menu"); }, "DisplayCharacters is Yes"},
      {"visual mode left on in the main menu",
       [](App& a) {
         // The range rule accepts 1; only the main menu's title makes it a fault.
         a.settings.VisualMode = 1;
         ShowTitle(a, 3, 25, "Telvanor Menu");
       },
       "VisualMode 1"},
  };
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    testing::TestRig rig;
    ProgramWatch watch(rig.app);
    // Must precede the fault, or a DitLength of 2 would be taken as the user's own.
    ASSERT_EQ(watch.Check(1), "");
    fault.make(rig.app);
    EXPECT_NE(watch.Check(1).find(fault.said), std::string::npos) << watch.Check(1);
  }
}

TEST(ProgramWatch, KeyerSetOnTheLengthsScreenIsTheUsersOwn) {
  testing::TestRig rig;
  ProgramWatch watch(rig.app);
  ASSERT_EQ(watch.Check(1), "");
  rig.app.settings.DitLength = 7;
  ShowTitle(rig.app, 3, 30, "Set Length Of Each DIT, DAH, SPACE And PAUSE");
  // With this title showing, the check adopts 7 as the user's length, which the menu check below
  // relies on.
  EXPECT_EQ(watch.Check(1), "");
  rig.app.services.ClearScreen();
  ShowTitle(rig.app, 3, 25, "Initial Setup Menu");
  EXPECT_EQ(watch.Check(1), "");
}

TEST(ProgramWatch, TheMainMenuWaitingDeeperMeansAMenuWasCalledAnew) {
  testing::TestRig rig;
  ProgramWatch watch(rig.app);
  ShowTitle(rig.app, 3, 25, "Telvanor Menu");
  ASSERT_EQ(watch.Check(5000), "");
  EXPECT_EQ(watch.Check(5000), "");
  // The first wait stays the reference: 5000 - 4000 = 1000.
  EXPECT_NE(watch.Check(4000).find("1000 bytes of stack"), std::string::npos);
}

}  // namespace
}  // namespace veka::fuzz
