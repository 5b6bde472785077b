/*
 * Drives the advanced menu with scripted keys on a virtual machine and checks the resulting text,
 * colours, settings and tones. A test either ends the menu with "0" and reads its last drawing, or
 * runs until the keys are used up and looks at the screen still waiting. Keys are queued before
 * the run starts, and a new TestRig for each scenario keeps settings and highlight from leaking
 * between them.
 */
#include "advanced/advanced_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "core/frame.h"
#include "sent_symbols.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasColorsAt;
using testing::HasTextAt;
using testing::TestRig;

// Entry n stands on row 8 + n, so the literal rows 15 and 16 further down are entries 7 and 8.
constexpr int kFirstEntryRow = 8;

// Must match the menu's spacing exactly, including the two blanks before MIN, since the text is
// compared cell by cell.
std::string DurationRow(int minutes) {
  return "7. Adjust Duration Of Tests 2 & 3 ( " + std::to_string(minutes) + "  MIN )";
}

// The menu ended by "0" so that its last drawing stays on the screen.
void RunMenu(TestRig& rig) {
  // Queued after the keys a test has already typed, so a test must queue its own keys before
  // calling this.
  rig.vm.Type("0");
  rig.Run(AdvancedMenu);
}

// Looks at three cells from column 20, the digit, the full stop and the blank, which is enough to
// tell a highlighted row from a plain one.
bool IsHighlighted(const TestRig& rig, int entry) {
  return HasColorsAt(rig.screen(), kFirstEntryRow + entry, 20, 3, kHighlightForeground,
                     kHighlightBackground);
}

TEST(AdvancedMenu, DrawsItsTitleEntriesAndPromptWithEntryZeroHighlighted) {
  TestRig rig;
  rig.app.settings.ClockWorking = LetterFlag::Yes();
  RunMenu(rig);
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(screen, 5, 21, "Advanced Training Menu"));
  const char* const entries[] = {
      "0. To Return To Main Menu",
      "1. Send Code From Keyboard",
      "2. Code Test - Random (Letters Only)",
      "3. Code Test - Random (All Characters)",
      "4. Code Test - From Ascii Text File (As Entered)",
      "5. Code Test - From Ascii Text FIle (Random Order)",
      "6. Simulate Straight Key",
      "7. Adjust Duration Of Tests 2 & 3 ( 5  MIN )",
      "8. Display Characters During Tests (Yes)",
  };
  for (int entry = 0; entry <= 8; ++entry) {
    EXPECT_TRUE(HasTextAt(screen, kFirstEntryRow + entry, 20, entries[entry]));
  }
  EXPECT_TRUE(HasTextAt(screen, 19, 20, "Enter Your Selection"));
  EXPECT_TRUE(IsHighlighted(rig, 0));
  // The 26 cells are the whole length of "1. Send Code From Keyboard", so an entry without the
  // highlight is checked in its ordinary colours over its full text.
  EXPECT_TRUE(HasColorsAt(screen, 9, 20, 26, 15, 1));
}

// The duration starts at 5, so the first press wraps to 1 and the fifth comes back to 5. Each
// count gets its own rig, which also checks the row as drawn after that many presses.
TEST(AdvancedMenu, PressingSevenFiveTimesShowsOneTwoThreeFourFive) {
  for (int presses = 1; presses <= 5; ++presses) {
    TestRig rig;
    rig.app.settings.ClockWorking = LetterFlag::Yes();
    rig.vm.Type(std::string(static_cast<std::size_t>(presses), '7'));
    RunMenu(rig);
    EXPECT_EQ(rig.app.settings.TestMinutes, presses);
    EXPECT_TRUE(HasTextAt(rig.screen(), 15, 20, DurationRow(presses))) << presses << " presses";
  }
}

// Two rigs are needed because the clock screen and the menu behind it cannot both be read at the
// end of one run. The first stops while the clock screen waits; the second goes on through F1 to
// the menu and finds the duration still at 5.
TEST(AdvancedMenu, WithAStoppedClockSevenShowsTheClockScreenAndNeverChangesTheDuration) {
  TestRig rig;
  rig.vm.StopClock();
  rig.app.settings.ClockWorking = LetterFlag::No();
  rig.vm.Type("7");
  ASSERT_TRUE(rig.RunUntilIdle(AdvancedMenu));
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(screen, 10, 24, "Your System Clock Is Not Working"));
  EXPECT_TRUE(HasTextAt(screen, 11, 20, "Your Tests Cannot Be Timed By The Computer"));
  EXPECT_TRUE(HasTextAt(screen, 15, 22, "Hit The F1 Key To Return To The Menu"));

  TestRig back;
  back.vm.StopClock();
  back.app.settings.ClockWorking = LetterFlag::No();
  back.vm.Type("7");
  back.vm.PressChar(kEnter);  // ignored by the clock screen
  back.vm.PressF(1);
  RunMenu(back);
  EXPECT_EQ(back.app.settings.TestMinutes, 5);
  EXPECT_TRUE(HasTextAt(back.screen(), 15, 20, "7. Adjust Duration Of Code Tests (N/A)"));
  // The N/A label is 38 characters long and fills columns 20 to 57, so column 58 is the first one
  // where a longer label could leave remains.
  EXPECT_EQ(testing::TextAt(back.screen(), 15, 58, 4), "    ");
  EXPECT_TRUE(HasTextAt(back.screen(), 5, 21, "Advanced Training Menu"));
}

// "(Yes)" fills columns 55 to 59 and "(No)" ends at 58, so the old bracket at 59 has to be
// overwritten with a blank. Comparing 42 cells takes in that column and two more.
TEST(AdvancedMenu, EightTogglesTheDisplayAndNoLeavesNoStrayBracket) {
  TestRig rig;
  rig.vm.Type("8");
  ASSERT_TRUE(rig.RunUntilIdle(AdvancedMenu));
  EXPECT_EQ(rig.app.settings.DisplayCharacters, WordFlag::No());
  EXPECT_EQ(testing::TextAt(rig.screen(), 16, 20, 42), "8. Display Characters During Tests (No)   ");

  TestRig twice;
  twice.vm.Type("88");
  RunMenu(twice);
  EXPECT_EQ(twice.app.settings.DisplayCharacters, WordFlag::Yes());
  EXPECT_EQ(testing::TextAt(twice.screen(), 16, 20, 42), "8. Display Characters During Tests (Yes)  ");
}

// Entries 0 to 8 form a ring in which up and left step back and down and right step forward. The
// last case crosses the edge both ways: 0 to 8, then 8 to 0.
TEST(AdvancedMenu, ArrowsWrapAtBothEnds) {
  struct Case {
    const char* name;
    std::vector<unsigned char> arrows;
    int highlighted;
  };
  const Case cases[] = {
      {"up from 0", {kUpArrow}, 8},
      {"left from 0", {kLeftArrow}, 8},
      {"down to 3", {kDownArrow, kDownArrow, kRightArrow}, 3},
      {"up to 8 then down", {kUpArrow, kDownArrow}, 0},
  };
  for (const Case& c : cases) {
    TestRig rig;
    for (unsigned char arrow : c.arrows) rig.vm.PressArrow(arrow);
    ASSERT_TRUE(rig.RunUntilIdle(AdvancedMenu));
    EXPECT_EQ(rig.app.highlighted, c.highlighted) << c.name;
    EXPECT_TRUE(IsHighlighted(rig, c.highlighted)) << c.name;
    // Moving the highlight must also restore the row it left; a menu that only painted the new row
    // would pass the check above and fail here.
    for (int entry = 0; entry <= 8; ++entry) {
      if (entry != c.highlighted) {
        EXPECT_FALSE(IsHighlighted(rig, entry)) << c.name << " entry " << entry;
      }
    }
  }
}

TEST(AdvancedMenu, EnterChoosesTheHighlightedEntry) {
  TestRig leave;
  // No "0" is queued here, so the run can end only because Enter picked entry 0, highlighted from
  // the start.
  leave.vm.PressChar(kEnter);
  leave.Run(AdvancedMenu);
  EXPECT_FALSE(leave.vm.KeysLeft());

  TestRig seven;
  seven.app.settings.ClockWorking = LetterFlag::Yes();
  // Two steps up from 0 go through 8 to 7; Enter then has the effect of typing 7, taking the
  // duration from 5 to 1.
  seven.vm.PressArrow(kUpArrow);
  seven.vm.PressArrow(kUpArrow);
  seven.vm.PressChar(kEnter);
  RunMenu(seven);
  EXPECT_EQ(seven.app.settings.TestMinutes, 1);
  EXPECT_TRUE(HasTextAt(seven.screen(), 15, 20, DurationRow(1)));
  EXPECT_TRUE(IsHighlighted(seven, 7));
}

TEST(AdvancedMenu, TheHighlightStaysAfterSevenAndEightAndGoesBackToZeroAfterAnExercise) {
  TestRig rig;
  rig.app.settings.ClockWorking = LetterFlag::Yes();
  for (int i = 0; i < 3; ++i) rig.vm.PressArrow(kDownArrow);
  // Both digits act on their entries directly while the highlight is on 3, so choosing by digit
  // must not move it.
  rig.vm.Type("78");
  ASSERT_TRUE(rig.RunUntilIdle(AdvancedMenu));
  EXPECT_TRUE(IsHighlighted(rig, 3));
  EXPECT_FALSE(IsHighlighted(rig, 0));

  // An exercise takes over the screen and the menu is drawn anew afterwards, which is where the
  // highlight returns to 0. Starting from 3 makes that reset visible.
  TestRig after;
  for (int i = 0; i < 3; ++i) after.vm.PressArrow(kDownArrow);
  after.vm.Type("1");
  after.vm.PressF(1);  // leaves keyboard sending at once
  ASSERT_TRUE(after.RunUntilIdle(AdvancedMenu));
  EXPECT_TRUE(HasTextAt(after.screen(), 5, 21, "Advanced Training Menu"));
  EXPECT_TRUE(IsHighlighted(after, 0));
  EXPECT_FALSE(IsHighlighted(after, 3));
}

TEST(AdvancedMenu, OtherKeysChangeNothing) {
  // An untouched menu serves as the reference, so the whole screen can be compared without
  // spelling out its contents.
  TestRig still;
  ASSERT_TRUE(still.RunUntilIdle(AdvancedMenu));

  TestRig rig;
  // The 9 lies just past the last entry, so it must not be taken as a choice.
  rig.vm.Type("9x ");
  rig.vm.PressF(2);
  rig.vm.PressF(10);
  rig.vm.PressChar(kEscape);
  rig.vm.PressArrow(kHomeKey);
  ASSERT_TRUE(rig.RunUntilIdle(AdvancedMenu));
  EXPECT_EQ(testing::ScreenDump(rig.screen()), testing::ScreenDump(still.screen()));
  EXPECT_EQ(rig.app.highlighted, 0);
  EXPECT_EQ(rig.app.settings.TestMinutes, 5);
  EXPECT_EQ(rig.app.settings.DisplayCharacters, WordFlag::Yes());
  EXPECT_TRUE(rig.vm.tones().empty());
}

TEST(AdvancedMenu, ARandomTestIsPreparedThenPromptedThenEchoedFromTheTopCorner) {
  TestRig rig;
  // Snapshots are needed because the preparation screen and the running test are both gone by the
  // time the menu ends.
  rig.vm.SnapshotScreensAtTones(true);
  rig.vm.Type("2");
  rig.vm.PressFAt(60, 1);
  rig.vm.Type("0");
  rig.Run(AdvancedMenu);

  const auto& tones = rig.vm.tones();
  ASSERT_GE(tones.size(), 3u);
  EXPECT_EQ(testing::Timeline({tones[0], tones[1]}), "-x40 -x1");
  const TextScreen& preparing = rig.vm.tone_screens()[0];
  EXPECT_TRUE(HasTextAt(preparing, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(preparing, 10, 20, "Prepare To Copy Computer Generated Test"));

  const std::vector<int> sent = testing::SentSymbols(tones, rig.app.settings);
  ASSERT_FALSE(sent.empty());
  // Tones 0 and 1 are the silences of the preparation, so index 2 belongs to the first symbol. Its
  // name is already on the screen then: the echo comes before the sound.
  const TextScreen& testing_screen = rig.vm.tone_screens()[2];
  EXPECT_TRUE(HasTextAt(testing_screen, 1, 1, std::string(SymbolName(sent[0]))));
  EXPECT_TRUE(HasTextAt(testing_screen, 22, 24, "Hit The F1 Key To Return To Menu"));
  EXPECT_TRUE(testing::RowsBlank(testing_screen, 2, 21));
  // Back in the menu, drawn from the start.
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 21, "Advanced Training Menu"));
  EXPECT_TRUE(IsHighlighted(rig, 0));
}

TEST(AdvancedMenu, EntryThreeTestsEveryCharacterAndEntriesFourToSixStartTheirScreens) {
  TestRig all;
  all.vm.Type("3");
  // The draws are random, so the test runs long enough for a symbol above kLastLetter to turn up;
  // one is sufficient.
  all.vm.PressFAt(3000, 1);
  all.vm.Type("0");
  all.Run(AdvancedMenu);
  bool beyond_letters = false;
  for (int s : testing::SentSymbols(all.vm.tones(), all.app.settings)) beyond_letters |= s > kLastLetter;
  EXPECT_TRUE(beyond_letters);

  // Both entries open with the same question for a file name, so this shows that they start but
  // not which sending order they would use.
  for (const char* key : {"4", "5"}) {
    TestRig rig;
    rig.vm.Type(key);
    ASSERT_TRUE(rig.RunUntilIdle(AdvancedMenu));
    EXPECT_TRUE(HasTextAt(rig.screen(), 10, 10, "Enter The Name Of The Ascii File To Send")) << key;
  }
  TestRig key;
  key.vm.Type("6");
  ASSERT_TRUE(key.RunUntilIdle(AdvancedMenu));
  EXPECT_TRUE(HasTextAt(key.screen(), 3, 30, "Simulate Straight Key"));
}

}  // namespace
}  // namespace veka
