/*
 * Checks the pieces that menu screens share: the frame, the prompts on row 22, the wait for F1 and
 * the moving highlight. Each test sets up a fresh rig, calls one or two of these functions
 * directly, and reads the screen, the clock or the highlighted entry afterwards.
 */
#include "core/frame.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::TestRig;

TEST(DrawFrame, DrawsTheDoubleLineFrameAndLeavesTheInsideBlank) {
  TestRig rig;
  // Text inside the frame's area beforehand, so that the blank check below proves the inside is
  // cleared and not merely untouched.
  rig.app.services.PrintAt(10, 10, "left over");
  DrawFrame(rig.app);
  const TextScreen& screen = rig.screen();
  EXPECT_EQ(testing::RowText(screen, 1), "╔" + [] {
    std::string s;
    for (int i = 0; i < 78; ++i) s += "═";
    return s;
  }() + "╗");
  EXPECT_TRUE(HasTextAt(screen, 23, 1, "╚"));
  EXPECT_TRUE(HasTextAt(screen, 23, 80, "╝"));
  for (int row = 2; row <= 22; ++row) {
    EXPECT_TRUE(HasTextAt(screen, row, 1, "║"));
    EXPECT_TRUE(HasTextAt(screen, row, 80, "║"));
  }
  EXPECT_TRUE(testing::RowsBlank(screen, 2, 22, 2, 79));
  EXPECT_TRUE(testing::HasColorsAt(screen, 12, 2, 78, 15, 1));
  // The cursor is left below the frame, whose bottom edge is row 23.
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(Prompts, StandOnRow22) {
  TestRig rig;
  FrameWithContinuePrompt(rig.app);
  EXPECT_TRUE(HasTextAt(rig.screen(), 22, 27, "F1 KEY TO CONTINUE"));
  // Printed over the first prompt without a new frame: its columns 24 to 55 cover the old text in
  // 27 to 44.
  ShowReturnToMenuPrompt(rig.app);
  EXPECT_TRUE(HasTextAt(rig.screen(), 22, 24, "Hit The F1 Key To Return To Menu"));
}

TEST(WaitForF1, IgnoresEveryOtherKey) {
  TestRig rig;
  rig.vm.PressChar(kEnter);
  rig.vm.PressChar(kEscape);
  rig.vm.PressF(2);
  rig.vm.Type("q");
  rig.vm.PressArrow(kUpArrow);
  rig.vm.PressF(1);
  rig.vm.Type("x");
  rig.Run(WaitForF1);
  EXPECT_TRUE(rig.vm.KeysLeft());  // the key after F1 is still to come
}

TEST(WaitForF1, AnF1TypedLongBeforeTheWaitEndsItAtOnce) {
  TestRig rig;
  rig.vm.PressFAt(0, 1);
  // The second Silence waits for the first to end, so F1 has long been waiting when the clock is
  // read.
  rig.app.services.Silence(50);
  rig.app.services.Silence(1);
  const double before = rig.vm.now();
  rig.Run(WaitForF1);
  EXPECT_DOUBLE_EQ(rig.vm.now(), before);
}

TEST(MoveMenuCursor, UpAndLeftGoBackDownAndRightGoForward) {
  struct Case {
    KeyToken key;
    int change;
  };
  // Only extended arrow keys move the highlight. A plain character with the up arrow's code does
  // not, nor does an empty token.
  const Case cases[] = {
      {KeyToken::Extended(kUpArrow), -1},   {KeyToken::Extended(kLeftArrow), -1},
      {KeyToken::Extended(kDownArrow), +1}, {KeyToken::Extended(kRightArrow), +1},
      {KeyToken::Extended(kHomeKey), 0},    {KeyToken::Char('8'), 0},
      {KeyToken::Char(kUpArrow), 0},        {KeyToken(), 0},
  };
  for (const Case& c : cases) {
    TestRig rig;
    rig.app.highlighted = 3;
    MoveMenuCursor(rig.app, c.key);
    EXPECT_EQ(rig.app.highlighted, 3 + c.change) << c.key.bytes().size();
  }
}

TEST(MoveMenuCursor, TheMenuWrapsAtBothEnds) {
  TestRig rig;
  rig.app.highlighted = -1;
  // The 5 is the last entry, not the number of entries: 0 to 5 are valid, -1 goes to 5 and 6 to 0.
  WrapHighlight(rig.app, 5);
  EXPECT_EQ(rig.app.highlighted, 5);
  rig.app.highlighted = 6;
  WrapHighlight(rig.app, 5);
  EXPECT_EQ(rig.app.highlighted, 0);
}

TEST(PrintMenuEntry, HighlightIsBlackOnWhiteAndTheColoursComeBack) {
  TestRig rig;
  rig.app.highlighted = 1;
  PrintMenuEntry(rig.app, 0, 5, 10, "0. Plain");
  PrintMenuEntry(rig.app, 1, 6, 10, "1. Chosen");
  EXPECT_TRUE(testing::HasColorsAt(rig.screen(), 5, 10, 8, 15, 1));
  EXPECT_TRUE(testing::HasColorsAt(rig.screen(), 6, 10, 9, 0, 7));
  // The current colours must be restored, or whatever is printed after the chosen entry would be
  // highlighted too.
  EXPECT_EQ(rig.screen().Foreground(), 15);
  EXPECT_EQ(rig.screen().Background(), 1);
  EXPECT_EQ(rig.screen().Border(), 1);
}

}  // namespace
}  // namespace veka
