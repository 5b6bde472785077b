/*
 * Drives the amateur radio menu with queued keys and checks the screen it leaves. A run either
 * goes on until the program sits idle waiting for a key, or, where the menu has to end, until it
 * returns. The highlight is checked on the screen and, in several tests, in the app's own field as
 * well. Tests of a fresh start first move the highlight off entry 0, so that finding it there
 * again means something.
 */
#include "ham/ham_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shell/main_menu.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasColorsAt;
using testing::HasTextAt;
using testing::TestRig;

constexpr int kColumn = 28;
const char* const kEntries[] = {
    "0. To Return To The Main Menu",
    "1. To Practice Amateur Radio Call Letters",
    "2. To Practice Amateur Radio Terms",
    "3. Learn Ham Talk",
    "4. Q Signals",
    "5. Use Screen As Note Pad",
    "6. QQ0Z MERIDOTUNE",
};

// Entry n stands on row 6 + n, and the seven entries fill rows 6 to 12. The highlight is read from
// the screen, independently of app.highlighted.
struct MenuRig : TestRig {
  bool Idle() { return RunUntilIdle(HamMenu); }
  int Highlighted() const { return testing::HighlightedEntry(screen(), kColumn, 6, 7); }
};

TEST(HamMenu, ShowsItsTitleEntriesAndPromptInTheFrame) {
  MenuRig rig;
  ASSERT_TRUE(rig.Idle());
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(s, 23, 80, "╝"));
  EXPECT_TRUE(HasTextAt(s, 3, kColumn, "Amateur Radio (HAM) Menu"));
  for (int entry = 0; entry <= 6; ++entry) {
    EXPECT_TRUE(HasTextAt(s, 6 + entry, kColumn, kEntries[entry]));
  }
  EXPECT_TRUE(HasTextAt(s, 14, kColumn, "Enter Your Selection"));
  EXPECT_EQ(rig.Highlighted(), 0);
  // 29 and 41 are the full lengths of entries 0 and 1, so the colors must cover the whole text of
  // each.
  EXPECT_TRUE(HasColorsAt(s, 6, kColumn, 29, 0, 7));
  EXPECT_TRUE(HasColorsAt(s, 7, kColumn, 41, 15, 1));
}

TEST(HamMenu, ArrowsMoveTheHighlightAndWrapAtBothEnds) {
  struct Case {
    std::vector<unsigned char> arrows;
    int highlighted;
  };
  // Left acts as Up and Right as Down. Up from entry 0 wraps to 6, a second Up gives 5, and seven
  // Downs go once round to 0.
  const Case cases[] = {
      {{kUpArrow}, 6},
      {{kLeftArrow}, 6},
      {{kDownArrow}, 1},
      {{kRightArrow, kRightArrow, kRightArrow}, 3},
      {{kUpArrow, kDownArrow}, 0},
      {{kUpArrow, kUpArrow}, 5},
      {std::vector<unsigned char>(7, kDownArrow), 0},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    for (unsigned char arrow : c.arrows) rig.vm.PressArrow(arrow);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.Highlighted(), c.highlighted);
    EXPECT_EQ(rig.app.highlighted, c.highlighted);
  }
}

TEST(HamMenu, SevenEightAndNineOnlyRedrawTheEntries) {
  MenuRig rig;
  rig.vm.PressArrow(kDownArrow);
  rig.vm.PressArrow(kDownArrow);
  rig.vm.Type("789x");
  rig.vm.PressF(2);
  rig.vm.PressChar(kEscape);
  ASSERT_TRUE(rig.Idle());
  // A menu drawn from the start would have gone back to entry 0.
  EXPECT_EQ(rig.Highlighted(), 2);
  EXPECT_TRUE(HasTextAt(rig.screen(), 3, kColumn, "Amateur Radio (HAM) Menu"));
  // The keys without an effect must have been read and dropped, not left waiting in the buffer.
  EXPECT_FALSE(rig.vm.KeysLeft());
}

TEST(HamMenu, EnterOnEntryThreeStartsHamTalk) {
  MenuRig rig;
  for (int i = 0; i < 3; ++i) rig.vm.PressArrow(kDownArrow);
  rig.vm.PressChar(kEnter);
  ASSERT_TRUE(rig.Idle());
  EXPECT_TRUE(HasTextAt(rig.screen(), 2, 36, "Ham Talk"));
  EXPECT_TRUE(HasTextAt(rig.screen(), 4, 9, "The Newcommer To Code Is Sure To Be Confused When"));
}

TEST(HamMenu, EachDigitStartsItsScreen) {
  struct Case {
    const char* digit;
    int row;
    int column;
    const char* text;
  };
  const Case cases[] = {
      {"1", 20, 27, "25 Call Signs Will Be Sent"},
      {"2", 20, 28, "25 Ham Terms Will Be Sent"},
      {"3", 2, 36, "Ham Talk"},
      {"4", 2, 35, "Q Signals"},
      {"5", 21, 29, "Use Screen As Note Pad"},
  };
  for (const Case& c : cases) {
    MenuRig rig;
    rig.vm.Type(c.digit);
    // The note pad keeps its clock running and never sits idle; F1 ends it.
    if (c.digit[0] == '5') rig.vm.PressFAt(40, 1);
    bool seen = false;
    // The text is looked for at each wait and remembered, because it may be gone by the time the
    // rig is idle: the call sign drill, for one, writes "Finished" over its announcement.
    rig.vm.ObserveWaits([&] {
      const TextScreen& shown = rig.vm.presented();
      seen = seen || testing::TextAt(shown, c.row, c.column,
                                     static_cast<int>(std::strlen(c.text))) == c.text;
    });
    ASSERT_TRUE(rig.Idle());
    // The observer refers to `seen`, which is destroyed before the rig, so it is taken off first.
    rig.vm.ObserveWaits(nullptr);
    EXPECT_TRUE(seen) << "entry " << c.digit;
  }
}

TEST(HamMenu, ComingBackFromAScreenDrawsTheMenuFromTheStart) {
  MenuRig rig;
  for (int i = 0; i < 4; ++i) rig.vm.PressArrow(kDownArrow);
  rig.vm.PressChar(kEnter);  // the Q signals page
  rig.vm.PressF(1);
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.Highlighted(), 0);
  EXPECT_EQ(rig.app.highlighted, 0);
  EXPECT_TRUE(HasTextAt(rig.screen(), 3, kColumn, "Amateur Radio (HAM) Menu"));
  // Nothing of the Q signals page may remain below the menu's prompt.
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 15, 21, 2, 79));
}

TEST(HamMenu, TheReceiverReturnsToTheMenuDrawnFromTheStart) {
  MenuRig rig;
  // Moves the highlight to 1 first; from entry 0 the check at the end could pass without a fresh
  // start.
  rig.vm.PressArrow(kDownArrow);
  rig.vm.Type("6");
  rig.vm.PressF(1);
  ASSERT_TRUE(rig.Idle());
  EXPECT_EQ(rig.Highlighted(), 0);
  EXPECT_TRUE(HasTextAt(rig.screen(), 12, kColumn, "6. QQ0Z MERIDOTUNE"));
}

TEST(HamMenu, EntryZeroAndEnterOnItLeaveTheMenu) {
  for (bool by_enter : {false, true}) {
    MenuRig rig;
    if (by_enter) {
      // Up wraps to entry 6 and Down wraps back, so Enter meets entry 0 after the highlight has
      // really moved.
      rig.vm.PressArrow(kUpArrow);
      rig.vm.PressArrow(kDownArrow);
      rig.vm.PressChar(kEnter);
    } else {
      rig.vm.Type("0");
    }
    // Run comes back when HamMenu itself returns, which is what leaving the menu means here.
    rig.Run(HamMenu);
    EXPECT_FALSE(rig.vm.KeysLeft());
  }
}

TEST(HamMenu, LeavingItLetsTheMainMenuDrawItselfFromTheStart) {
  MenuRig rig;
  // The 5 opens this menu from the main one, Down leaves the highlight at 1, and 0 goes back. Both
  // menus use app.highlighted, so the main menu has to set it to 0 again.
  rig.vm.Type("5");
  rig.vm.PressArrow(kDownArrow);
  rig.vm.Type("0");
  ASSERT_TRUE(rig.RunUntilIdle(MainMenu));
  EXPECT_TRUE(HasTextAt(rig.screen(), 3, 25, "Telvanor Menu"));
  EXPECT_TRUE(HasColorsAt(rig.screen(), 7, 33, 18, 0, 7));
  EXPECT_EQ(rig.app.highlighted, 0);
}

}  // namespace
}  // namespace veka
