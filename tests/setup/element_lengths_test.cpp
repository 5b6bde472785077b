/*
 * Drives the element length screen and the character parade with scripted keys, then checks the
 * settings, the drawn bars, the logged tones and the menu asked for next. LengthsRig runs the
 * screen either until it waits for a key or until it returns. The parade is run directly as well
 * as through entry 9, which shows that the lengths just set are the ones played. Expected sounds
 * come from the same symbol table as the parade, so these tests check order and timing rather than
 * the Morse codes themselves.
 */
#include "setup/element_lengths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine.h"
#include "core/symbol_table.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::TestRig;
using testing::TextAt;

constexpr int kEntryColumn = 30;
constexpr int kBarColumn = 10;

struct Entry {
  int row;
  const char* text;
};
const Entry kEntries[] = {
    {6, "0. To Return To The Initial Setup Menu"},  {7, "1. To Increase The Length Of The DIT"},
    {8, "2. To Decrease The Length Of The DIT"},    {9, "3. To Increase The Length Of The DAH"},
    {10, "4. To Decrease The Length Of The DAH"},   {11, "5. To Increase The Length Of The SPACE"},
    {12, "6. To Decrease The Length Of The SPACE"}, {13, "7. To Increase The Length Of The PAUSE"},
    {14, "8. To Decrease The Length Of The PAUSE"}, {15, "9. To Hear The Characters (A-Z, ETC.)"},
};
constexpr int kDitRow = 18, kDahRow = 19, kSpaceRow = 20, kPauseRow = 21;

// Idle is for cases where the screen stays open, Ends for those where it returns. The value in
// next is the screen's answer only after a return; after Idle it may still be the initial one.
struct LengthsRig : TestRig {
  NextMenu next = NextMenu::kSetupMenu;
  bool Idle() {
    return RunUntilIdle([this](App& a) { next = ElementLengths(a); });
  }
  NextMenu Ends() {
    Run([this](App& a) { next = ElementLengths(a); });
    return next;
  }
  // The rows are passed in menu order, so the result can be read as the entry's digit.
  int Highlighted() const {
    std::vector<int> rows;
    for (const Entry& e : kEntries) rows.push_back(e.row);
    return testing::HighlightedEntry(screen(), kEntryColumn, rows);
  }
};

// blocks shaded cells from column 10, then blanks through column 75 (one past the longest bar).
::testing::AssertionResult HasBar(const TextScreen& s, int row, int blocks) {
  // The shading character takes several bytes in UTF-8, so the bar is built by appending strings,
  // not by repeating a char. Columns 10 to 75 are 66 cells: 1 block is followed by 65 blanks, 65
  // blocks by a single one. Checking the blanks too catches remains of a longer, older bar. More
  // than 66 blocks would make the count negative and the cast huge.
  std::string bar;
  for (int i = 0; i < blocks; ++i) bar += "░";
  bar += std::string(static_cast<std::size_t>(66 - blocks), ' ');
  return HasTextAt(s, row, kBarColumn, bar);
}

TEST(ElementLengths, ShowsTheEntriesAndTheStartUpBars) {
  LengthsRig rig;
  ASSERT_TRUE(rig.Idle());
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(s, 3, kEntryColumn, "Set Length Of Each DIT, DAH, SPACE And PAUSE"));
  for (const Entry& e : kEntries) EXPECT_TRUE(HasTextAt(s, e.row, kEntryColumn, e.text));
  // The highlight covers the 38 characters of entry 0, while entry 1 keeps the normal white on
  // blue.
  EXPECT_EQ(rig.Highlighted(), 0);
  EXPECT_TRUE(testing::HasColorsAt(s, 6, kEntryColumn, 38, 0, 7));
  EXPECT_TRUE(testing::HasColorsAt(s, 7, kEntryColumn, 36, 15, 1));
  EXPECT_TRUE(HasTextAt(s, kDitRow, 3, "DIT"));
  EXPECT_TRUE(HasTextAt(s, kDahRow, 3, "DAH"));
  EXPECT_TRUE(HasTextAt(s, kSpaceRow, 3, "SPACE"));
  EXPECT_TRUE(HasTextAt(s, kPauseRow, 3, "PAUSE"));
  EXPECT_TRUE(HasBar(s, kDitRow, 1));
  EXPECT_TRUE(HasBar(s, kDahRow, 3));
  EXPECT_TRUE(HasBar(s, kSpaceRow, 1));
  EXPECT_TRUE(HasBar(s, kPauseRow, 3));
}

TEST(ElementLengths, DigitsChangeTheLengthsWrapAtBothEndsAndRedrawTheBars) {
  struct Case {
    const char* keys;
    double dit, dah, space, pause;
  };
  // The lengths start at 1, 3, 1 and 3, and each digit moves one of them by one step. For example,
  // "444" takes the dah 3, 2, 1 and then 65, while "8888" takes the pause 3, 2, 1, 0 and then 65,
  // as its lower end is 0.
  const Case cases[] = {
      {"1", 2, 3, 1, 3},
      {"2", 65, 3, 1, 3},    // below 1 goes round to the longest bar
      {"21", 1, 3, 1, 3},    // and past 65 back to a single block, the old bar wiped out
      {"3", 1, 4, 1, 3},
      {"4", 1, 2, 1, 3},     // one shorter: the block left over is blanked
      {"44", 1, 1, 1, 3},
      {"444", 1, 65, 1, 3},
      {"5", 1, 3, 2, 3},
      {"6", 1, 3, 65, 3},    // the space never becomes 0
      {"65", 1, 3, 1, 3},
      {"7", 1, 3, 1, 4},
      {"888", 1, 3, 1, 0},   // the pause alone may be 0: no block at all
      {"8888", 1, 3, 1, 65},
      {"88887", 1, 3, 1, 1}, // past 65 the pause starts again at 1, not 0
      {"13578", 2, 4, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new rig per case restores the start-up lengths, so the cases do not build on each other.
    LengthsRig rig;
    rig.vm.Type(c.keys);
    ASSERT_TRUE(rig.Idle());
    const Settings& s = rig.app.settings;
    EXPECT_EQ(s.DitLength, c.dit);
    EXPECT_EQ(s.DahLength, c.dah);
    EXPECT_EQ(s.SpaceLength, c.space);
    EXPECT_EQ(s.PauseLength, c.pause);
    EXPECT_TRUE(HasBar(rig.screen(), kDitRow, static_cast<int>(c.dit)));
    EXPECT_TRUE(HasBar(rig.screen(), kDahRow, static_cast<int>(c.dah)));
    EXPECT_TRUE(HasBar(rig.screen(), kSpaceRow, static_cast<int>(c.space)));
    EXPECT_TRUE(HasBar(rig.screen(), kPauseRow, static_cast<int>(c.pause)));
    // Redrawing the bar must leave the right edge of the frame standing.
    EXPECT_TRUE(HasTextAt(rig.screen(), kDitRow, 80, "║"));
    EXPECT_EQ(rig.Highlighted(), 0);
  }
}

TEST(ElementLengths, TheLongestBarEndsInColumn74) {
  LengthsRig rig;
  rig.vm.Type("2");
  ASSERT_TRUE(rig.Idle());
  // A bar of 65 blocks from column 10 ends at 10 + 65 - 1 = 74.
  EXPECT_TRUE(HasTextAt(rig.screen(), kDitRow, 74, "░ "));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), kDitRow, kDitRow, 75, 79));
}

TEST(ElementLengths, ArrowsMoveTheHighlightOverTenEntriesAndEnterChoosesIt) {
  struct Case {
    std::vector<unsigned char> arrows;
    int highlighted;
  };
  // Up and left step back, down and right step forward. Two lefts from entry 0 go through 9 to 8,
  // and ten rights come round to 0.
  const Case cases[] = {
      {{kUpArrow}, 9},
      {{kDownArrow}, 1},
      {{kLeftArrow, kLeftArrow}, 8},
      {std::vector<unsigned char>(10, kRightArrow), 0},
  };
  for (const Case& c : cases) {
    LengthsRig rig;
    for (unsigned char a : c.arrows) rig.vm.PressArrow(a);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.Highlighted(), c.highlighted);
  }

  // Enter acts on the highlighted entry and leaves the highlight there, so the second Enter
  // repeats the step: the dit goes 1, 2, 3.
  LengthsRig enter;
  enter.vm.PressArrow(kDownArrow);
  enter.vm.PressChar(kEnter);
  enter.vm.PressChar(kEnter);
  ASSERT_TRUE(enter.Idle());
  EXPECT_EQ(enter.app.settings.DitLength, 3);
  EXPECT_TRUE(HasBar(enter.screen(), kDitRow, 3));
  EXPECT_EQ(enter.Highlighted(), 1);
}

TEST(ElementLengths, ZeroAsksForTheSetupMenuAndF1ForTheMainMenuCuttingTheSound) {
  LengthsRig zero;
  zero.vm.Type("0");
  EXPECT_EQ(zero.Ends(), NextMenu::kSetupMenu);
  EXPECT_TRUE(zero.vm.tones().empty());

  // The highlight starts on entry 0, so Enter alone does the same as typing "0".
  LengthsRig enter;
  enter.vm.PressChar(kEnter);
  EXPECT_EQ(enter.Ends(), NextMenu::kSetupMenu);

  LengthsRig f1;
  f1.vm.Type("1");
  f1.vm.PressF(1);
  EXPECT_EQ(f1.Ends(), NextMenu::kMainMenu);
  // A silence of zero length is what cuts the sound. It is the one tone logged here, since
  // changing a length plays nothing, and leaving with "0" logs none at all.
  ASSERT_EQ(f1.vm.tones().size(), 1u);
  EXPECT_EQ(f1.vm.tones()[0].frequency, kSilence);
  EXPECT_EQ(f1.vm.tones()[0].duration, 0);
  // Leaving with F1 keeps the change already made.
  EXPECT_EQ(f1.app.settings.DitLength, 2);
}

// The sound the parade makes for its first symbols with the start-up lengths.
std::string SoundOfFirstSymbols(int count) {
  // Symbols are numbered from 1. A count of 1 gives the dit and dah of A, "1000x1 1000x3". Gaps
  // are left out because the result is compared with the sounding tones.
  std::string timeline;
  for (int index = 1; index <= count; ++index) {
    for (char element : SymbolCode(index)) {
      if (element != '.' && element != '-') continue;  // the blank symbol is silent
      if (!timeline.empty()) timeline += ' ';
      timeline += element == '.' ? "1000x1" : "1000x3";
    }
  }
  return timeline;
}

TEST(CharacterParade, PlaysAndNamesEverySymbolInOrderThenClearsTheScreen) {
  TestRig rig;
  // Must be switched on before the run, because the parade clears the screen at its end and the
  // echo can then be seen only in the snapshots.
  rig.vm.SnapshotScreensAtTones(true);
  rig.Run(CharacterParade);
  EXPECT_EQ(testing::Timeline(rig.vm.SoundingTones()), SoundOfFirstSymbols(kSymbolCount));
  // The screen as the last tone of the last sounding symbol began.
  const TextScreen& during = rig.vm.tone_screens().back();
  EXPECT_TRUE(HasTextAt(during, 2, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/ERROR(AR)(AS)(SK)(BT) "));
  EXPECT_TRUE(HasTextAt(during, 22, 30, "HIT THE F1 KEY TO END"));
  EXPECT_TRUE(testing::RowsBlank(during, 1, 1));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, kScreenRows));
}

TEST(CharacterParade, WithoutEchoOnlyThePromptIsShown) {
  TestRig rig;
  rig.app.settings.DisplayCharacters = WordFlag::No();
  rig.vm.SnapshotScreensAtTones(true);
  rig.Run(CharacterParade);
  // The snapshot is taken late in the parade, when the echo would have filled row 2 had it been
  // on.
  const TextScreen& during = rig.vm.tone_screens().back();
  EXPECT_TRUE(testing::RowsBlank(during, 1, 21));
  EXPECT_TRUE(HasTextAt(during, 22, 30, "HIT THE F1 KEY TO END"));
}

TEST(CharacterParade, PlaysWithTheLengthsJustSet) {
  LengthsRig rig;
  rig.vm.Type("1338");  // DIT 2, DAH 5, PAUSE 2
  rig.vm.PressArrow(kUpArrow);
  rig.vm.PressChar(kEnter);
  // Tick 1 still lies within A's first dit of 2 ticks, yet A is completed, since the key is acted
  // on between symbols.
  rig.vm.PressFAt(1, 1);  // after the first symbol
  ASSERT_TRUE(rig.Idle());
  // The dit lasts 2 ticks and the dah 5, as just set, and nothing of B is heard.
  EXPECT_EQ(testing::Timeline(rig.vm.tones()), "1000x2 -x1 1000x5 -x1 -x2 -x0 -x0");
}

TEST(CharacterParade, F1StopsItBeforeTheNextSymbolAndTheScreenComesBackOnEntryZero) {
  // F1 at 8.9 is found by the look at tick 9, so A alone sounds. At 9.5 it has missed that look
  // and waits for the one at 23, by which time B has sounded too.
  struct Case {
    double f1_tick;
    int symbols_heard;
  };
  // With the start-up lengths A (.-) sounds from tick 0 and B (-...) from tick 10; the keyboard
  // is looked at as the last tick of each symbol's pause begins: ticks 9, 23 and so on.
  const Case cases[] = {{0.5, 1}, {5, 1}, {8.9, 1}, {9.5, 2}, {12, 2}, {22.9, 2}, {23.5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f1_tick);
    LengthsRig rig;
    rig.vm.PressArrow(kUpArrow);
    rig.vm.PressChar(kEnter);
    rig.vm.PressFAt(c.f1_tick, 1);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(testing::Timeline(rig.vm.SoundingTones()), SoundOfFirstSymbols(c.symbols_heard));
    // Whatever the moment of the key, the log closes with the zero-length silence that cuts the
    // sound.
    const testing::LoggedTone& last = rig.vm.tones().back();
    EXPECT_EQ(last.frequency, kSilence);
    EXPECT_EQ(last.duration, 0);
    EXPECT_TRUE(HasTextAt(rig.screen(), 3, kEntryColumn, "Set Length Of Each DIT, DAH, SPACE And PAUSE"));
    EXPECT_TRUE(HasBar(rig.screen(), kDitRow, 1));
    EXPECT_EQ(rig.Highlighted(), 0);
  }

  // With F1 already waiting when the parade starts, not even the first symbol sounds.
  LengthsRig at_once;
  at_once.vm.Type("9");
  at_once.vm.PressF(1);
  ASSERT_TRUE(at_once.Idle());
  EXPECT_TRUE(at_once.vm.SoundingTones().empty());
}

TEST(CharacterParade, OtherKeysDoNotStopIt) {
  TestRig rig;
  // The keys arrive during the parade, at different ticks, so that they meet its keyboard checks
  // and not a menu.
  rig.vm.PressAt(3, KeyToken::Char('x'));
  rig.vm.PressAt(20, KeyToken::Extended(kUpArrow));
  rig.vm.PressAt(30, KeyToken::Char(kEnter));
  rig.Run(CharacterParade);
  EXPECT_EQ(testing::Timeline(rig.vm.SoundingTones()), SoundOfFirstSymbols(kSymbolCount));
}

}  // namespace
}  // namespace veka
