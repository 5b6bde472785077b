/*
 * Runs the setup menu on scripted keys and checks its texts, highlight, colours and flags, and the
 * way it hands over to the pitch and element length screens and back. The settings carry the
 * results: a key changes them and the menu redraws from them. Some tests start from the main menu
 * instead, to see a switched flag or an F1 exit take effect there. Where the menu must return, a
 * key queued behind the last one shows whether it did.
 */
#include "setup/setup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/main_menu.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasColorsAt;
using testing::HasTextAt;
using testing::TestRig;

constexpr int kColumn = 25;

struct Entry {
  int row;
  const char* text;
};
// The texts hold the start-up values, a pitch of 1000 and both flags on. The index of an entry
// equals its digit, which Highlighted relies on.
const Entry kEntries[] = {
    {8, "0. To Return To The Main Menu"},
    {9, "1. Adjust Pitch ( 1000 )"},
    {10, "2. Set Length Of Each DIT, DAH, SPACE And PAUSE"},
    {11, "3. Display The Date (YES)"},
    {12, "4. Display The Time (YES)"},
    {13, "5. Change The Screen Foreground Color"},
    {14, "6. Change The Screen Background Color"},
    {15, "7. Change The Screen Border Color"},
};
// The note is the second row of entry 7; its three leading blanks line it up with the text after
// the "7. ".
constexpr int kNoteRow = 16;
const char* const kNote = "   This Option Will Not Work On Some Machines";

struct SetupRig : TestRig {
  bool Idle() { return RunUntilIdle(SetupMenu); }
  void Ends() { Run(SetupMenu); }
  int Highlighted() const {
    std::vector<int> rows;
    for (const Entry& e : kEntries) rows.push_back(e.row);
    return testing::HighlightedEntry(screen(), kColumn, rows);
  }
};

TEST(SetupMenu, ShowsEveryTextAtItsPlaceWithEntryZeroHighlighted) {
  SetupRig rig;
  ASSERT_TRUE(rig.Idle());
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 3, kColumn, "Initial Setup Menu"));
  for (const Entry& e : kEntries) EXPECT_TRUE(HasTextAt(s, e.row, kColumn, e.text));
  EXPECT_TRUE(HasTextAt(s, kNoteRow, kColumn, kNote));
  EXPECT_TRUE(HasTextAt(s, 18, kColumn, "Enter Your Selection"));
  EXPECT_TRUE(HasTextAt(s, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(s, 23, 80, "╝"));
  EXPECT_TRUE(HasColorsAt(s, 8, kColumn, 29, 0, 7));
  // Entry 0 is 29 characters long, so the cell right after it must already be in normal colours.
  EXPECT_TRUE(HasColorsAt(s, 8, kColumn + 29, 1, 15, 1));
  EXPECT_TRUE(HasColorsAt(s, 9, kColumn, 24, 15, 1));
  // Drawing the highlight must leave the current colours at the normal pair, or later text would
  // come out reversed.
  EXPECT_EQ(s.Foreground(), 15);
  EXPECT_EQ(s.Background(), 1);
}

TEST(SetupMenu, BothRowsOfEntrySevenAreHighlightedTogether) {
  SetupRig rig;
  // Set before the run, to show that the menu applies the stored border colour when it draws.
  rig.app.settings.BorderColor = 4;
  rig.vm.PressArrow(kUpArrow);
  ASSERT_TRUE(rig.Idle());
  const TextScreen& s = rig.screen();
  // The two widths are those of the texts, 33 and 45 characters. Entries 6 and 0 are checked as
  // well, so the highlight covers neither the row above nor its old place.
  EXPECT_TRUE(HasColorsAt(s, 15, kColumn, 33, 0, 7));
  EXPECT_TRUE(HasColorsAt(s, kNoteRow, kColumn, 45, 0, 7));
  EXPECT_TRUE(HasColorsAt(s, 14, kColumn, 37, 15, 1));
  EXPECT_TRUE(HasColorsAt(s, 8, kColumn, 29, 15, 1));
  EXPECT_EQ(s.Border(), 4);
}

TEST(SetupMenu, ArrowsMoveTheHighlightAndWrapAtBothEnds) {
  struct Case {
    std::vector<unsigned char> arrows;
    int highlighted;
  };
  // There are eight entries, so eight downs come back to 0 and nine end on 1.
  const Case cases[] = {
      {{kUpArrow}, 7},
      {{kLeftArrow, kLeftArrow}, 6},
      {{kDownArrow}, 1},
      {{kRightArrow, kRightArrow, kRightArrow}, 3},
      {{kUpArrow, kDownArrow}, 0},
      {std::vector<unsigned char>(8, kDownArrow), 0},
      {std::vector<unsigned char>(9, kDownArrow), 1},
  };
  for (const Case& c : cases) {
    SetupRig rig;
    for (unsigned char a : c.arrows) rig.vm.PressArrow(a);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.Highlighted(), c.highlighted);
    // The shared index in the app must agree with what the screen shows.
    EXPECT_EQ(rig.app.highlighted, c.highlighted);
  }
}

// Every cell of the presented screen, outside the highlighted entry 0, in the given colours.
::testing::AssertionResult WholeScreenIn(const TextScreen& s, int fg, int bg) {
  // On the row of entry 0 the check is split around the highlight: columns 1 to 24 here, and 54 to
  // 80 after the loop. The first mismatch is returned at once, so its message names the failing
  // row.
  for (int row = 1; row <= kScreenRows; ++row) {
    const bool highlighted_row = row == kEntries[0].row;
    if (auto r = HasColorsAt(s, row, 1, highlighted_row ? kColumn - 1 : kScreenColumns, fg, bg); !r) {
      return r;
    }
  }
  return HasColorsAt(s, kEntries[0].row, kColumn + 29, kScreenColumns - kColumn - 28, fg, bg);
}

TEST(SetupMenu, ColourStepsWrapAndTheWholeScreenTakesTheNewColoursAtOnce) {
  struct Case {
    char key;
    int presses;
    int fg, bg, border;
  };
  // The start is foreground 15, background 1 and border 1. Foreground and border run through 16
  // colours, the background through 8: seven steps from 1 reach 0, while the border needs fifteen.
  const Case cases[] = {
      {'5', 1, 0, 1, 1},     // from bright white on to black
      {'5', 2, 1, 1, 1},     // blue on blue: the text is there but cannot be seen
      {'5', 3, 2, 1, 1},     // and the next step brings it back
      {'5', 16, 15, 1, 1},   // sixteen steps go round once
      {'6', 1, 15, 2, 1},
      {'6', 7, 15, 0, 1},
      {'6', 8, 15, 1, 1},    // eight backgrounds, no bright ones
      {'7', 1, 15, 1, 2},
      {'7', 15, 15, 1, 0},
      {'7', 16, 15, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " pressed " + std::to_string(c.presses) + " times");
    SetupRig rig;
    rig.vm.Type(std::string(static_cast<std::size_t>(c.presses), c.key));
    ASSERT_TRUE(rig.Idle());
    const Settings& settings = rig.app.settings;
    EXPECT_EQ(settings.ForegroundColor, c.fg);
    EXPECT_EQ(settings.BackgroundColor, c.bg);
    EXPECT_EQ(settings.BorderColor, c.border);
    // What was handed to the terminal, not only what was drawn.
    const TextScreen& shown = rig.vm.presented();
    EXPECT_TRUE(WholeScreenIn(shown, c.fg, c.bg));
    // The highlight keeps its own black on white whatever the chosen colours are.
    EXPECT_TRUE(HasColorsAt(shown, kEntries[0].row, kColumn, 29, 0, 7));
    EXPECT_EQ(shown.Border(), c.border);
    EXPECT_TRUE(HasTextAt(shown, kEntries[5].row, kColumn, kEntries[5].text));
    EXPECT_TRUE(HasTextAt(shown, 1, 1, "╔"));
    EXPECT_EQ(rig.Highlighted(), 0);
  }
}

TEST(SetupMenu, EnterOnAColourEntryStepsLikeItsDigitAndKeepsTheHighlight) {
  struct Case {
    int entry;
    int fg, bg, border;
  };
  // The expected values are those of a single press of the digits 5, 6 and 7.
  for (const Case& c : {Case{5, 0, 1, 1}, Case{6, 15, 2, 1}, Case{7, 15, 1, 2}}) {
    SetupRig rig;
    // From entry 0, as many downs as the entry's number reach it.
    for (int i = 0; i < c.entry; ++i) rig.vm.PressArrow(kDownArrow);
    rig.vm.PressChar(kEnter);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.app.settings.ForegroundColor, c.fg);
    EXPECT_EQ(rig.app.settings.BackgroundColor, c.bg);
    EXPECT_EQ(rig.app.settings.BorderColor, c.border);
    EXPECT_EQ(rig.Highlighted(), c.entry);
    EXPECT_EQ(rig.vm.presented().Border(), c.border);
    // Row 20 holds no menu text, so this shows that empty cells are recoloured too.
    EXPECT_TRUE(HasColorsAt(rig.vm.presented(), 20, 2, 78, c.fg, c.bg));
  }
}

TEST(SetupMenu, TogglesAndColourStepsLeaveTheHighlightWhereItWas) {
  SetupRig rig;
  rig.vm.PressArrow(kDownArrow);
  rig.vm.PressArrow(kDownArrow);
  // The highlight is first moved to 2, so a reset to 0 or a jump to the typed digit's entry would
  // be noticed. The x, the 9 and F3 match no entry and must be read and dropped.
  rig.vm.Type("34567");
  rig.vm.Type("x9");
  rig.vm.PressF(3);
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.Highlighted(), 2);
  EXPECT_EQ(rig.app.highlighted, 2);
  EXPECT_FALSE(rig.vm.KeysLeft());
}

TEST(SetupMenu, ThreeAndFourSwitchTheDateAndTimeFlagsBackAndForth) {
  struct Case {
    const char* keys;
    const char* date;
    const char* time;
  };
  // "(NO) " carries a blank because it is one character shorter than "(YES)" and must wipe out the
  // old bracket. In "434" the time is switched twice and ends where it began, while the date is
  // switched once.
  for (const Case& c : {Case{"3", "(NO) ", "(YES)"}, Case{"33", "(YES)", "(YES)"},
                        Case{"4", "(YES)", "(NO) "}, Case{"434", "(NO) ", "(YES)"},
                        Case{"34", "(NO) ", "(NO) "}}) {
    SCOPED_TRACE(c.keys);
    SetupRig rig;
    rig.vm.Type(c.keys);
    ASSERT_TRUE(rig.Idle());
    EXPECT_TRUE(HasTextAt(rig.screen(), 11, kColumn, std::string("3. Display The Date ") + c.date));
    EXPECT_TRUE(HasTextAt(rig.screen(), 12, kColumn, std::string("4. Display The Time ") + c.time));
    EXPECT_EQ(rig.app.settings.ShowDate.Text(), std::string(c.date) == "(YES)" ? "Y" : "N");
    EXPECT_EQ(rig.app.settings.ShowTime.Text(), std::string(c.time) == "(YES)" ? "Y" : "N");
  }
}

TEST(SetupMenu, TheMainMenuShowsOrHidesTheDateAndTimeAsSwitched) {
  struct Case {
    const char* keys;
    bool time_shown, date_shown;
  };
  // The first 2 opens the setup menu from the main menu and the final 0 leads back. In "23340" the
  // date goes off and on again, so the time alone is hidden.
  for (const Case& c : {Case{"230", true, false}, Case{"240", false, true}, Case{"23340", false, true}}) {
    SCOPED_TRACE(c.keys);
    TestRig rig;
    rig.app.settings.ClockWorking = LetterFlag::Yes();
    rig.vm.SetTimeOfDay(9, 30, 0);
    rig.vm.SetDate(2026, 12, 22);
    // The clock must stand still for the exact comparison with 09:30:00 to hold.
    rig.vm.StopClock();
    rig.vm.Type(c.keys);
    ASSERT_TRUE(rig.RunUntilIdle(MainMenu));
    EXPECT_TRUE(HasTextAt(rig.screen(), 3, 25, "Telvanor Menu"));
    // A hidden time or date must leave blanks in its place, not an old value.
    EXPECT_EQ(testing::TextAt(rig.screen(), 3, 10, 8), c.time_shown ? "09:30:00" : std::string(8, ' '));
    EXPECT_EQ(testing::TextAt(rig.screen(), 3, 67, 10), c.date_shown ? "12-22-2026" : std::string(10, ' '));
  }
}

TEST(SetupMenu, ZeroOrEnterOnEntryZeroReturns) {
  for (bool enter : {false, true}) {
    SetupRig rig;
    if (enter) {
      rig.vm.PressChar(kEnter);
    } else {
      rig.vm.Type("0");
    }
    // Had the menu stayed open, this key would have moved the border from 1 to 2.
    rig.vm.Type("7");  // would be read by the menu if it had not returned
    rig.Ends();
    EXPECT_TRUE(rig.vm.KeysLeft());
    EXPECT_EQ(rig.app.settings.BorderColor, 1);
  }
}

TEST(SetupMenu, AfterThePitchScreenEntryOneShowsTheNewPitchAndTheHighlightIsOnEntryZero) {
  SetupRig rig;
  rig.vm.PressArrow(kDownArrow);
  rig.vm.PressChar(kEnter);  // the pitch screen
  // Three steps down of 10 each take the pitch from 1000 to 970.
  rig.vm.Type("lll");
  rig.vm.PressF(1);
  ASSERT_TRUE(rig.Idle());
  EXPECT_TRUE(HasTextAt(rig.screen(), 3, kColumn, "Initial Setup Menu"));
  EXPECT_TRUE(HasTextAt(rig.screen(), 9, kColumn, "1. Adjust Pitch ( 970 )"));
  // The shorter number leaves nothing of the old one behind the bracket.
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 9, 9, kColumn + 23, 79));
  // The highlight was on entry 1 when the pitch screen was opened. Coming back from another screen
  // resets it to 0, while the toggles and colour steps leave it alone.
  EXPECT_EQ(rig.Highlighted(), 0);
}

TEST(SetupMenu, TheElementLengthScreenLeadsBackHereWithZeroAndToTheMainMenuWithF1) {
  SetupRig back_here;
  // The highlight is moved away from 0 first, so that its return to 0 means something.
  back_here.vm.PressArrow(kDownArrow);
  back_here.vm.PressArrow(kDownArrow);
  back_here.vm.Type("2");
  back_here.vm.Type("0");
  ASSERT_TRUE(back_here.Idle());
  EXPECT_TRUE(HasTextAt(back_here.screen(), 3, kColumn, "Initial Setup Menu"));
  EXPECT_EQ(back_here.Highlighted(), 0);

  // F1 on the length screen asks for the main menu, so the setup menu has to end as well, not just
  // the screen above it.
  SetupRig leaves;
  leaves.vm.Type("2");
  leaves.vm.PressF(1);
  leaves.vm.Type("7");  // would be read by the setup menu if F1 had come back to it
  leaves.Ends();
  EXPECT_TRUE(leaves.vm.KeysLeft());

  TestRig from_main;
  from_main.app.settings.ClockWorking = LetterFlag::Yes();
  // The first 2 opens the setup menu and the second its length screen; F1 then passes over the
  // setup menu in one go.
  from_main.vm.Type("22");
  from_main.vm.PressF(1);
  ASSERT_TRUE(from_main.RunUntilIdle(MainMenu));
  EXPECT_TRUE(HasTextAt(from_main.screen(), 3, 25, "Telvanor Menu"));
  EXPECT_TRUE(HasTextAt(from_main.screen(), 11, 33, "2. Initial Setup Menu"));
}

// Coming back from the element length screen is a return, never a fresh call into the menu: a
// menu that called itself anew would need more than one "0" to leave.
TEST(SetupMenu, ManyRoundTripsEndWithOneZero) {
  SetupRig rig;
  // Each "20" opens the length screen and comes back from it. The pitch screen is visited once at
  // the end, as it returns by F1 and not by 0.
  for (int i = 0; i < 1000; ++i) rig.vm.Type("20");
  rig.vm.Type("1");
  rig.vm.PressF(1);
  rig.vm.Type("0");
  rig.Ends();
  // Ends returning shows that one 0 was enough, and no keys left shows that the menu did not
  // return earlier.
  EXPECT_FALSE(rig.vm.KeysLeft());
}

}  // namespace
}  // namespace veka
