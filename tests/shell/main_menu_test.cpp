/*
 * Runs the main menu, its help screens and the introduction on a virtual machine and checks what
 * they leave behind. A test puts settings into `app` and queues or times keys on `vm`, then starts
 * a run; the keys go in first because the run does not return until it is over. One kind of run
 * stops where the program waits for a key that will not come, so the waiting screen can be read;
 * the other lets the program end by itself. Rigs are not shared between cases, since highlight,
 * settings and clock would carry over.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include "core/tone_rules.h"
#include "shell/help_screens.h"
#include "shell/introduction.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasColorsAt;
using testing::HasTextAt;
using testing::TestRig;

struct Entry {
  int row;
  const char* text;
};
// The index is the entry's number: it is also the number of the F key label beside the entry and
// the value compared with `app.highlighted`, so the order matters.
const Entry kEntries[] = {{7, "0. To Exit Program"},         {9, "1. Introduction"},
                          {11, "2. Initial Setup Menu"},     {13, "3. Beginners Training Menu"},
                          {15, "4. Advanced Training Menu"}, {17, "5. Amateur Radio (HAM) Menu"}};

// The main menu after start-up, as it waits for a key.
struct MenuRig : TestRig {
  // The title screen is what normally finds out whether the clock runs. These tests start at the
  // menu without it, so the flag is set by hand.
  MenuRig() { app.settings.ClockWorking = LetterFlag::Yes(); }
  // False when the menu ended instead of waiting, hence the ASSERT_TRUE around it: after that the
  // screen would be the wrong one to check.
  bool Idle() { return RunUntilIdle(MainMenu); }
  void Ends() { Run(MainMenu); }
  // Finds the entry from the colours on the screen at column 33, not from `app.highlighted`, so a
  // test can catch the two drifting apart.
  int Highlighted() const {
    std::vector<int> rows;
    for (const Entry& e : kEntries) rows.push_back(e.row);
    return testing::HighlightedEntry(screen(), 33, rows);
  }
};

TEST(MainMenu, ShowsEveryTextAtItsPlace) {
  MenuRig rig;
  ASSERT_TRUE(rig.Idle());
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 3, 25, "Telvanor Menu"));
  EXPECT_TRUE(HasTextAt(s, 4, 25, "      *****    V E K A    *****"));
  for (auto [row, column] : {std::pair{22, 2}, {22, 76}, {2, 2}, {2, 76}}) {
    EXPECT_TRUE(HasTextAt(s, row, column, "QQ0Z"));
  }
  EXPECT_TRUE(HasTextAt(s, 6, 14, "HELP "));
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(HasTextAt(s, kEntries[i].row, 33, kEntries[i].text));
    // Entry 0 has no F key label to check, so the labels start with F1 beside entry 1.
    if (i > 0) {
      EXPECT_TRUE(HasTextAt(s, kEntries[i].row, 15, "F" + std::to_string(i)));
    }
  }
  EXPECT_TRUE(HasTextAt(s, 20, 15, "                  Enter Your Selection"));
  EXPECT_TRUE(HasTextAt(s, 1, 1, "╔"));
}

TEST(MainMenu, HighlightsEntryZeroBlackOnWhiteAndTheRestInTheSettingColours) {
  MenuRig rig;
  rig.app.settings.BorderColor = 4;
  ASSERT_TRUE(rig.Idle());
  // 18 and 15 are the lengths of the two entry texts; the numbers after them are foreground and
  // background, so entry 0 is 0 on 7 and entry 1 is 15 on 1.
  EXPECT_TRUE(HasColorsAt(rig.screen(), 7, 33, 18, 0, 7));
  EXPECT_TRUE(HasColorsAt(rig.screen(), 9, 33, 15, 15, 1));
  EXPECT_EQ(rig.screen().Border(), 4);
  EXPECT_EQ(rig.screen().Foreground(), 15);
}

TEST(MainMenu, ArrowsMoveTheHighlightAndWrapAtBothEnds) {
  struct Case {
    std::vector<unsigned char> arrows;
    int highlighted;
  };
  // Up and left step back, down and right step forward, from entry 0. Two lefts go 0, 5, 4; six
  // downs pass 5 and come round to 0.
  const Case cases[] = {
      {{kUpArrow}, 5},
      {{kDownArrow}, 1},
      {{kRightArrow, kRightArrow}, 2},
      {{kUpArrow, kDownArrow}, 0},
      {{kDownArrow, kDownArrow, kDownArrow, kDownArrow, kDownArrow, kDownArrow}, 0},
      {{kLeftArrow, kLeftArrow}, 4},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    for (unsigned char a : c.arrows) rig.vm.PressArrow(a);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.Highlighted(), c.highlighted);
    EXPECT_EQ(rig.app.highlighted, c.highlighted);
  }
}

// Keys that come together while the menu waits are all kept; only keys typed while the program
// is busy are held to the PC's fifteen.
TEST(MainMenu, ThirtyOneArrowsSentAtOnceMoveTheHighlightThirtyOneEntries) {
  MenuRig rig;
  // Tick 5 falls while the menu is waiting. 31 steps are five full rounds and one more, so entry
  // 1; if just fifteen keys were kept, the highlight would stop at 15 % 6 = 3.
  for (int i = 0; i < 31; ++i) rig.vm.PressAt(5, KeyToken::Extended(kDownArrow));
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.app.highlighted, 31 % 6);
}

TEST(MainMenu, KeysWithoutAMeaningChangeNothing) {
  MenuRig rig;
  // Moves off entry 0 first: a key that wrongly left the menu and came back would reset the
  // highlight to 0 and show up below.
  rig.vm.PressArrow(kDownArrow);
  for (const char* k : {"6", "7", "8", "9", "x", "Q"}) rig.vm.Type(k);
  for (int f = 6; f <= 10; ++f) rig.vm.PressF(f);
  rig.vm.PressChar(kEscape);
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.Highlighted(), 1);
  // An unmoved highlight proves little if the keys were never read, so the queue must be empty
  // too.
  EXPECT_FALSE(rig.vm.KeysLeft());
}

TEST(MainMenu, EnterOnEntryZeroEndsTheProgramWithAClearScreen) {
  MenuRig rig;
  rig.vm.PressChar(kEnter);
  rig.Ends();
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, 25));
}

TEST(MainMenu, EnterChoosesTheHighlightedEntry) {
  MenuRig rig;
  rig.vm.PressArrow(kDownArrow);
  rig.vm.PressChar(kEnter);  // the introduction
  // The run now stops inside the introduction, which waits for its own key, and not in the menu.
  ASSERT_TRUE(rig.Idle());
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 10, "W E L C O M E  To VEKA !"));
}

TEST(MainMenu, ShowsTheLiveTimeAndDateOnlyWhenTheClockWorksAndTheFlagsSaySo) {
  struct Case {
    LetterFlag clock, time, date;
    bool time_shown, date_shown;
  };
  const LetterFlag Y = LetterFlag::Yes(), N = LetterFlag::No();
  // The last case has both show flags on but the clock not working: that alone must hide time and
  // date.
  for (const Case& c : {Case{Y, Y, Y, true, true}, Case{Y, N, Y, false, true},
                        Case{Y, Y, N, true, false}, Case{N, Y, Y, false, false}}) {
    MenuRig rig;
    rig.vm.SetTimeOfDay(9, 30, 0);
    rig.vm.SetDate(2026, 12, 22);
    rig.app.settings.ClockWorking = c.clock;
    rig.app.settings.ShowTime = c.time;
    rig.app.settings.ShowDate = c.date;
    ASSERT_TRUE(rig.Idle());
    const std::string time = testing::TextAt(rig.screen(), 3, 10, 8);
    const std::string date = testing::TextAt(rig.screen(), 3, 67, 10);
    if (c.time_shown) {
      // The clock has run on while the menu waited for keys that never came.
      EXPECT_EQ(time.substr(0, 6), "09:30:");
      EXPECT_NE(time, "09:30:00");
    } else {
      // A hidden time leaves its eight columns as spaces, so nothing else may be drawn there.
      EXPECT_EQ(time, std::string(8, ' '));
    }
    EXPECT_EQ(date, c.date_shown ? "12-22-2026" : std::string(10, ' '));
  }
}

TEST(MainMenu, EveryReturnRedrawsWithEntryZeroHighlightedAndVisualModeOff) {
  MenuRig rig;
  rig.app.settings.VisualMode = 1;
  rig.vm.PressArrow(kDownArrow);
  rig.vm.PressArrow(kDownArrow);
  // The arrows put the highlight on entry 2, F3 opens a help screen and F1 leaves it. The 0
  // expected below therefore comes from the return, not from a highlight that never moved.
  rig.vm.PressF(3);
  rig.vm.PressF(1);
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.Highlighted(), 0);
  EXPECT_EQ(rig.app.settings.VisualMode, 0);
  EXPECT_TRUE(HasTextAt(rig.screen(), 3, 25, "Telvanor Menu"));
}

TEST(MainMenu, TheBeginnersCourseRunsWithoutEchoAndTheFlagComesBack) {
  // Both starting values are needed: with No alone, a flag that was never restored would pass, and
  // with Yes alone, one that was always set to Yes.
  for (const WordFlag before : {WordFlag::Yes(), WordFlag::No()}) {
    MenuRig inside;
    inside.app.settings.DisplayCharacters = before;
    inside.vm.Type("3");
    ASSERT_TRUE(inside.Idle());  // waiting in the Beginners menu
    EXPECT_EQ(inside.app.settings.DisplayCharacters, WordFlag::No());

    MenuRig back;
    back.app.settings.DisplayCharacters = before;
    // The 3 opens the Beginners menu and the 0 leaves it again, so the run ends up waiting in the
    // main menu.
    back.vm.Type("30");
    ASSERT_TRUE(back.Idle());
    EXPECT_TRUE(HasTextAt(back.screen(), 3, 25, "Telvanor Menu"));
    EXPECT_EQ(back.app.settings.DisplayCharacters, before);
  }
}

// The clock's waits end for a key at once: the introduction is on the screen the moment "1" comes.
TEST(MainMenu, TakesAKeyTheMomentItComesBetweenTheClocksSeconds) {
  // Times are in ticks, about 18.2 to the second: 9.1 is mid-second, 18.3 just after the first
  // second and 36.39 just before the second one.
  for (const double due : {0.5, 9.1, 18.3, 30.7, 36.39}) {
    SCOPED_TRACE(due);
    MenuRig rig;
    rig.vm.PressAt(due, KeyToken::Char('1'));
    double shown_at = -1;
    rig.vm.ObserveWaits([&] {
      // Looks at the presented screen at each poll or wait and keeps the first time the page is
      // there; -1 means not seen yet.
      if (shown_at < 0 && HasTextAt(rig.vm.presented(), 5, 10, "W E L C O M E")) {
        shown_at = rig.vm.now();
      }
    });
    ASSERT_TRUE(rig.Idle());
    EXPECT_DOUBLE_EQ(shown_at, due);
  }
}

// The random sequence is reseeded from the number of looks at the clock without a key, one a
// second, so the same idle time always gives the same draws and a second more gives others.
TEST(MainMenu, TheIdleTimeBeforeAKeySeedsTheRandomSequence) {
  auto draws_after_idle = [](double key_tick) {
    MenuRig rig;
    // 9 has no meaning in the menu, so it ends the idle count and reseeds without leaving the
    // screen.
    rig.vm.PressAt(key_tick, KeyToken::Char('9'));
    EXPECT_TRUE(rig.Idle());
    return rig.app.services.Random();
  };
  EXPECT_EQ(draws_after_idle(30), draws_after_idle(30));
  EXPECT_NE(draws_after_idle(30), draws_after_idle(30 + kTicksPerSecond));
}

TEST(MainMenu, TheIdleCountWrapsFrom32767ToMinus32767) {
  // A menu left waiting for exactly 32768 looks (one at once, then one a second) is seeded like
  // one that counted on from -32767; check the wrap by the seeds the two give.
  MenuRig long_wait;
  // The looks come at 0, 1, ... 32767 seconds, which makes 32768. A key at 32767.5 seconds arrives
  // after the last of them and before another, when the count has just stepped from 32767 to
  // -32767.
  long_wait.vm.PressAt((32768 - 0.5) * kTicksPerSecond, KeyToken::Char('9'));
  ASSERT_TRUE(long_wait.Idle());
  const double after_wrap = long_wait.app.services.Random();
  Random expected(-32767);
  EXPECT_EQ(after_wrap, expected.Next());
}

struct PageCase {
  const char* name;
  char key;  // '1' for the introduction, else the help key number
  int row, column;
  const char* text;
};

TEST(MainMenu, HelpScreensAndIntroductionPagesEndOnlyWithF1) {
  const PageCase cases[] = {
      {"help1", 1, 10, 20, "The Introduction Option Gives You A Brief Welcome"},
      {"help2", 2, 9, 20, "The Initial Setup Menu Selection Is Used  "},
      {"help3", 3, 9, 25, "The Beginners Training Menu"},
      {"help4", 4, 9, 20, "Once You Have Studied The Lessons And Passed"},
      {"help5", 5, 6, 20, "The Amateur Radio (HAM) Menu Gives You A"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestRig rig;
    // Enter, x and F2 are queued ahead; the page must take them all and still be there.
    rig.vm.PressChar(kEnter);
    rig.vm.Type("x");
    rig.vm.PressF(2);
    ASSERT_TRUE(rig.RunUntilIdle([&](App& app) { HelpScreen(app, c.key); }));
    EXPECT_TRUE(HasTextAt(rig.screen(), 3, 37, "H E L P"));
    EXPECT_TRUE(HasTextAt(rig.screen(), c.row, c.column, c.text));
    EXPECT_TRUE(HasTextAt(rig.screen(), 22, 27, "F1 KEY TO CONTINUE"));
    // A second rig, because the first is left waiting: here a single F1 must let the run finish.
    TestRig ends;
    ends.vm.PressF(1);
    ends.Run([&](App& app) { HelpScreen(app, c.key); });
  }
}

TEST(MainMenu, TheLastHelpScreenEndsWithTheTune) {
  TestRig rig;
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { HelpScreen(app, 5); }));
  // Row 15 is checked from column 2 to 79, leaving out the screen's edge columns.
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 15, 15, 2, 79));
  EXPECT_TRUE(HasTextAt(rig.screen(), 17, 20, "Be Sure And Try The QQ0Z MERIDOTUNE!"));
}

TEST(Introduction, ShowsTwoPagesEachLeftWithF1) {
  TestRig rig;
  // Had Enter turned the page, the F1 after it would have left the second page and the run would
  // end instead of waiting.
  rig.vm.PressChar(kEnter);
  rig.vm.PressF(1);
  ASSERT_TRUE(rig.RunUntilIdle(Introduction));
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 5, 10, "And Now For The Disclaimer!"));
  EXPECT_TRUE(HasTextAt(s, 7, 10, "Although Every Attempt Was Made To Verify The Accuracy"));
  EXPECT_TRUE(HasTextAt(s, 13, 10, "Comparing It With Other Sources!"));
  EXPECT_TRUE(HasTextAt(s, 15, 10, "Also, If You Do Find Any BUGS Or Other Problems With VEKA"));
  EXPECT_TRUE(HasTextAt(s, 20, 10, "GOOD LUCK ON YOUR ENDEVER TO MASTER THE CODE!"));

  TestRig first;
  ASSERT_TRUE(first.RunUntilIdle(Introduction));
  EXPECT_TRUE(HasTextAt(first.screen(), 8, 10, "VEKA Is A Very Detailed Morse Code Training Package."));
  EXPECT_TRUE(HasTextAt(first.screen(), 13, 10, "Although VEKA Can Easily Handle The Task Of Teaching"));

  TestRig both;
  both.vm.PressF(1);
  both.vm.PressF(1);
  both.Run(Introduction);
}

}  // namespace
}  // namespace veka
