/*
 * Checks the beginners' menu by queueing keys on a rig, running the menu and then looking at the
 * highlight, the settings, the logged tones and the screens captured with them. A run either stops
 * with the menu waiting, so that its screen can be examined, or goes on until the menu returns.
 * Lessons started from here are cut short with F1, so most are recognised by the screen at their
 * first tone. Where a random draw decides what is sent, a DrawMirror with the same seed predicts
 * it.
 */
#include "beginners/beginners_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beginners/course_script.h"
#include "core/symbol_table.h"
#include "shell/main_menu.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::DrawMirror;
using testing::HasColorsAt;
using testing::HasTextAt;
using testing::TestRig;

// Indexed by entry number, with entry e on row 7 + e. The thirteenth entry is kept apart in
// kToggle because its text changes.
const char* const kEntries[] = {
    "0. To Return To Main Menu",
    "1. Lesson #1 Introduction",
    "2. Lesson #2 Sound Recognition",
    "3. Lesson #3 (ETIMSOH)",
    "4. Lesson #4 (ANDBJUV)",
    "5. Lesson #5 (GWRCKZ)",
    "6. Lesson #6 (FQPXYL)",
    "7. Lesson #7 (1234567890)",
    "8. Lesson #8 (. , ? /)",
    "9. Lesson #9 (ERROR (AR) (AS) (SK) (BT))",
    "A. Test Time (A-Z)",
    "B. Test Time (A-Z 0-9 . , ? /)",
};
// Stops at the opening bracket so that a test can append the state it expects, "Yes)" or "No) ".
const std::string kToggle = "C. Display Morse Code Symbol During The Lessons (";
// Row 7 + 12, the last of the thirteen entries.
constexpr int kToggleRow = 19;

struct MenuRig : TestRig {
  MenuRig() { app.settings.DisplayCharacters = WordFlag::No(); }  // as the main menu sets it
  bool Idle() { return RunUntilIdle(BeginnersMenu); }
  // Entries start at column 25 on row 7 and number 13, so the result runs from 0 for the return
  // entry to 12 for the toggle.
  int Highlighted() const { return testing::HighlightedEntry(screen(), 25, 7, 13); }
};

TEST(BeginnersMenu, ShowsTheTitleTheThirteenEntriesAndThePrompt) {
  MenuRig rig;
  ASSERT_TRUE(rig.Idle());
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 5, 26, "Beginners Training Menu"));
  for (int entry = 0; entry < 12; ++entry)
    EXPECT_TRUE(HasTextAt(s, 7 + entry, 25, kEntries[entry]));
  EXPECT_TRUE(HasTextAt(s, kToggleRow, 25, kToggle + "No) "));
  EXPECT_TRUE(HasTextAt(s, 21, 25, "Enter Your Selection"));
  EXPECT_TRUE(HasTextAt(s, 1, 1, "╔"));
  EXPECT_EQ(rig.Highlighted(), 0);
  // The pair 0, 7 marks the highlighted entry and 15, 1 ordinary text. The widths are the lengths
  // of the texts: 25 for each of the first two entries and 20 for the prompt.
  EXPECT_TRUE(HasColorsAt(s, 7, 25, 25, 0, 7));
  EXPECT_TRUE(HasColorsAt(s, 8, 25, 25, 15, 1));
  EXPECT_TRUE(HasColorsAt(s, 21, 25, 20, 15, 1));
}

TEST(BeginnersMenu, ArrowsMoveTheHighlightAndWrapAtBothEnds) {
  struct Case {
    std::vector<unsigned char> arrows;
    int highlighted;
  };
  // Left acts as Up and Right as Down. From entry 0 one step up wraps to 12 and two reach 11,
  // while thirteen steps down come round to 0.
  const Case cases[] = {
      {{kUpArrow}, 12},
      {{kLeftArrow}, 12},
      {{kDownArrow}, 1},
      {{kRightArrow, kRightArrow, kRightArrow}, 3},
      {{kUpArrow, kDownArrow}, 0},
      {{kUpArrow, kUpArrow}, 11},
      {std::vector<unsigned char>(13, kDownArrow), 0},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    for (unsigned char a : c.arrows) rig.vm.PressArrow(a);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.Highlighted(), c.highlighted) << c.arrows.size() << " arrows";
  }
}

TEST(BeginnersMenu, KeysWithoutAMeaningLeaveEverythingAsItWas) {
  MenuRig rig;
  // Moves off entry 0 first, so that a key which wrongly reset the highlight would be noticed.
  rig.vm.PressArrow(kDownArrow);
  rig.vm.PressF(1);
  rig.vm.Type("xD#");
  rig.vm.PressArrow(kHomeKey);
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.Highlighted(), 1);
  EXPECT_EQ(rig.app.settings.DisplayLessonSymbols, WordFlag::No());
  EXPECT_TRUE(rig.vm.tones().empty());
}

TEST(BeginnersMenu, CSwitchesTheSymbolDisplayAndLeavesTheHighlightWhereItWas) {
  struct Case {
    std::string keys;
    const char* flag;
    std::string shown;
  };
  // The shorter text's trailing blank covers the longer one's last character.
  const Case cases[] = {{"C", "Yes", kToggle + "Yes)"},
                        {"c", "Yes", kToggle + "Yes)"},
                        {"Cc", "No", kToggle + "No)  "},
                        {"cCc", "Yes", kToggle + "Yes)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuRig rig;
    // Entry 2 is neither the starting entry nor the toggle, so a highlight moved by C would show
    // up either way.
    rig.vm.PressArrow(kDownArrow);
    rig.vm.PressArrow(kDownArrow);
    rig.vm.Type(c.keys);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.app.settings.DisplayLessonSymbols.Text(), c.flag);
    EXPECT_TRUE(HasTextAt(rig.screen(), kToggleRow, 25, c.shown));
    EXPECT_EQ(rig.Highlighted(), 2);
    EXPECT_TRUE(HasColorsAt(rig.screen(), kToggleRow, 25, 52, 15, 1));
  }
}

TEST(BeginnersMenu, EnterOnTheToggleSwitchesItAndKeepsItHighlighted) {
  MenuRig rig;
  // One step up from entry 0 wraps straight to the toggle.
  rig.vm.PressArrow(kUpArrow);
  rig.vm.PressChar(kEnter);
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.app.settings.DisplayLessonSymbols, WordFlag::Yes());
  EXPECT_EQ(rig.Highlighted(), 12);
  // The added 4 is the length of "Yes)", so the highlight has to cover the new state too. Unlike a
  // lesson, the toggle does not send the highlight back to entry 0.
  EXPECT_TRUE(
      HasColorsAt(rig.screen(), kToggleRow, 25, static_cast<int>(kToggle.size()) + 4, 0, 7));
  EXPECT_TRUE(HasTextAt(rig.screen(), kToggleRow, 25, kToggle + "Yes)"));
}

TEST(BeginnersMenu, ZeroOrEnterOnEntryZeroReturns) {
  for (unsigned char key : {static_cast<unsigned char>('0'), kEnter}) {
    MenuRig rig;
    rig.vm.PressChar(key);
    // The extra key must be left over. A menu still running would have read and ignored it, as it
    // does with other keys that have no meaning.
    rig.vm.Type("x");
    rig.Run(BeginnersMenu);
    EXPECT_TRUE(rig.vm.KeysLeft());
  }
}

TEST(BeginnersMenu, DigitsStartTheirLessonsAndTheMenuComesBackWithEntryZeroHighlighted) {
  for (int lesson = 3; lesson <= 9; ++lesson) {
    SCOPED_TRACE(lesson);
    MenuRig rig;
    rig.vm.SnapshotScreensAtTones(true);
    // Puts the highlight on entry 1 beforehand, so finding it on 0 afterwards shows that the
    // lesson's return reset it.
    rig.vm.PressArrow(kDownArrow);
    rig.vm.Type(std::to_string(lesson));
    rig.vm.PressF(1);  // taken at the lesson's first key check
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.Highlighted(), 0);
    EXPECT_TRUE(HasTextAt(rig.screen(), 5, 26, "Beginners Training Menu"));
    ASSERT_FALSE(rig.vm.tone_screens().empty());
    // The final screen is the menu again, so the lesson's title has to be read from the screen
    // captured at its first tone.
    EXPECT_TRUE(HasTextAt(rig.vm.tone_screens().front(), 2, 35,
                          "Lesson #  " + std::to_string(lesson) + " "));
  }
}

TEST(BeginnersMenu, EnterStartsTheHighlightedLesson) {
  MenuRig rig;
  rig.vm.SnapshotScreensAtTones(true);
  // Five steps down reach entry 5, whose group GWRCKZ then identifies the lesson.
  for (int i = 0; i < 5; ++i) rig.vm.PressArrow(kDownArrow);
  rig.vm.PressChar(kEnter);
  rig.vm.PressF(1);
  ASSERT_TRUE(rig.Idle());
  ASSERT_FALSE(rig.vm.tone_screens().empty());
  EXPECT_TRUE(HasTextAt(rig.vm.tone_screens().front(), 4, 25, "Characters Remaining (GWRCKZ)"));
  EXPECT_EQ(rig.Highlighted(), 0);
}

TEST(BeginnersMenu, OneAndTwoStartTheFirstTwoLessons) {
  MenuRig one;
  one.vm.Type("1");
  // The number need not match the lesson's key checks exactly, because the menu ignores any F1
  // left over. Down and 0 then have to be read by the menu for the run to end.
  for (int i = 0; i < 8; ++i) one.vm.PressF(1);
  one.vm.PressArrow(kDownArrow);
  one.vm.Type("0");
  one.Run(BeginnersMenu);
  EXPECT_FALSE(one.vm.KeysLeft());

  MenuRig two;
  two.vm.SnapshotScreensAtTones(true);
  // Set explicitly so that the last check can compare with a known value after the lesson has been
  // left.
  two.app.settings.DahLength = 4;
  two.vm.Type("2");
  two.vm.PressF(1);  // taken before the first sound
  ASSERT_TRUE(two.Idle());
  ASSERT_FALSE(two.vm.tone_screens().empty());
  EXPECT_TRUE(HasTextAt(two.vm.tone_screens().front(), 3, 35, "Lesson # 2"));
  EXPECT_TRUE(HasTextAt(two.screen(), 5, 26, "Beginners Training Menu"));
  EXPECT_EQ(two.app.settings.DahLength, 4);
}

// The first draw of a test picks its symbol: with a draw high in [0, 1) the long range gives
// a digit or a mark where the letters give a letter.
TEST(BeginnersMenu, AAndBStartTestTimeOverTheLettersOrTheLongerRange) {
  // Looks for a seed whose first draw over 40 symbols lands above 26. The same seed over 26
  // symbols has to give a letter, so the two ranges cannot be confused.
  std::int64_t seed = 1;
  while (DrawMirror(seed).Question(40) <= 26) ++seed;
  struct Case {
    const char* key;
    int range;
  };
  for (const Case& c : {Case{"A", 26}, Case{"a", 26}, Case{"B", 40}, Case{"b", 40}}) {
    SCOPED_TRACE(c.key);
    MenuRig rig;
    // Has to happen before the run, so that the test's first draw is the one the mirror predicts.
    rig.app.services.Reseed(seed);
    rig.vm.Type(c.key);
    rig.vm.PressF(1);  // the answer prompt
    rig.vm.Type("0");
    rig.Run(BeginnersMenu);
    EXPECT_FALSE(rig.vm.KeysLeft());
    const auto heard = testing::SoundGroups(rig.vm.tones(), 1, 25);
    ASSERT_EQ(heard.size(), 1u);
    // A new mirror with the same seed repeats that first draw, over 26 symbols for A and over 40
    // for B.
    EXPECT_EQ(heard[0], SymbolCode(DrawMirror(seed).Question(c.range)));
  }
}

TEST(BeginnersMenu, FromTheMainMenuTheCourseTeachesByEarAndTheEchoSettingComesBack) {
  TestRig rig;
  rig.vm.SnapshotScreensAtTones(true);
  // The first 3 opens this menu from the main menu and the second starts lesson 3. After F1, one 0
  // leaves this menu and the other leaves the main menu.
  rig.vm.Type("33");
  rig.vm.PressFAt(60, 1);  // after E has been sent, taken at the next check
  rig.vm.Type("00");
  rig.Run(MainMenu);
  EXPECT_FALSE(rig.vm.KeysLeft());
  EXPECT_EQ(rig.app.settings.DisplayCharacters, WordFlag::Yes());
  // Guards the loop: without any sounding tone its checks would be skipped and the test would pass
  // for nothing.
  bool sent = false;
  for (std::size_t i = 0; i < rig.vm.tones().size(); ++i) {
    if (rig.vm.tones()[i].IsSilence()) continue;
    sent = true;
    // The lesson names the character itself; the sound is not echoed after it.
    EXPECT_TRUE(HasTextAt(rig.vm.tone_screens()[i], 10, 27, "This Is The Character --> E  "));
  }
  EXPECT_TRUE(sent);
}

}  // namespace
}  // namespace veka
