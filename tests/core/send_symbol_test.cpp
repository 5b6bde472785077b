/*
 * Tests sending one symbol, which prints its name when echo is on and then plays it. Outside
 * visual mode the name goes to the cursor under the screen's ordinary wrapping. In visual mode it
 * goes into a two-row window 59 columns wide: the line being written is on row three, the finished
 * one above it on row two, and EchoLine holds the text of the line being written. The tests
 * compare the screen, EchoLine and the tone log after each run.
 */
#include "core/send_symbol.h"

#include <gtest/gtest.h>

#include <string>

#include "core/symbol_table.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::RowsBlank;
using testing::TestRig;
using testing::Timeline;

// A rig in the receiver's visual mode with the echo window's cursor where a reception starts.
struct VisualRig : TestRig {
  VisualRig() {
    app.settings.VisualMode = 1;
    app.settings.DisplayCharacters = WordFlag::Yes();
    app.settings.EchoLine.clear();
    app.services.PlaceCursor(kEchoWriteRow, kEchoFirstColumn);
  }
  // Characters are looked up in the symbol table, which gives 0 for one it doesn't hold, so pass
  // only characters that have a symbol.
  void Send(const std::string& letters) {
    for (char c : letters) SendSymbol(app, SymbolIndexOfChar(c));
  }
};

TEST(SendSymbol, PrintsTheNameAtTheCursorBeforeItsFirstTone) {
  TestRig rig;
  // Keeps a copy of the screen at each tone. The first copy shows whether the name was already
  // there when the sound began, which the final screen cannot tell.
  rig.vm.SnapshotScreensAtTones(true);
  rig.app.services.PlaceCursor(12, 40);
  SendSymbol(rig.app, kErrorSymbol);
  EXPECT_TRUE(HasTextAt(rig.screen(), 12, 40, "ERROR"));
  EXPECT_EQ(rig.screen().CursorColumn(), 45);
  ASSERT_FALSE(rig.vm.tone_screens().empty());
  EXPECT_TRUE(HasTextAt(rig.vm.tone_screens().front(), 12, 40, "ERROR"));
  EXPECT_EQ(Timeline(rig.vm.tones()),
            "1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 "
            "1000x1 -x1 -x3 -x1");
}

// The name is 4 characters long and only columns 78 to 80 are left, so it moves whole to row 6 and
// leaves those three cells blank.
TEST(SendSymbol, OutsideVisualModeANameThatDoesNotFitStartsTheNextRow) {
  TestRig rig;
  rig.app.services.PlaceCursor(5, 78);
  SendSymbol(rig.app, 42);  // (AR)
  EXPECT_TRUE(HasTextAt(rig.screen(), 6, 1, "(AR)"));
  EXPECT_TRUE(RowsBlank(rig.screen(), 5, 5, 78, 80));
}

TEST(SendSymbol, WithoutEchoItOnlyPlays) {
  TestRig rig;
  rig.app.settings.DisplayCharacters = WordFlag::No();
  rig.app.services.PlaceCursor(12, 40);
  SendSymbol(rig.app, 1);  // A
  EXPECT_TRUE(RowsBlank(rig.screen(), 1, 25));
  EXPECT_EQ(rig.screen().CursorColumn(), 40);
  EXPECT_EQ(Timeline(rig.vm.tones()), "1000x1 -x1 1000x3 -x1 -x3 -x1");
  // Outside visual mode no line is kept; in visual mode it is kept even with echo off.
  EXPECT_TRUE(rig.app.settings.EchoLine.empty());
}

TEST(SendSymbol, TheBlankSymbolPrintsABlankAndCostsNoTime) {
  TestRig rig;
  rig.app.services.PrintAt(12, 40, "xyz");
  rig.app.services.PlaceCursor(12, 40);
  const double before = rig.vm.now();
  SendSymbol(rig.app, kBlankSymbol);
  // The blank overwrites the x, so it is printed as a character and not just skipped over.
  EXPECT_TRUE(HasTextAt(rig.screen(), 12, 40, " yz"));
  EXPECT_EQ(rig.screen().CursorColumn(), 41);
  EXPECT_TRUE(rig.vm.tones().empty());
  EXPECT_DOUBLE_EQ(rig.vm.now(), before);
}

TEST(SendSymbol, VisualModeFillsRowThreeThenMovesTheFinishedLineToRowTwo) {
  VisualRig rig;
  const std::string first_line = "THEQUICKBROWNFOXJUMPSOVERTHELAZYDOGANDKEEPSONRUNNINGFARAWAY";
  ASSERT_EQ(first_line.size(), 59u);
  rig.app.services.PrintAt(kEchoDoneRow, kEchoFirstColumn, "an older line still shown");
  rig.app.services.PlaceCursor(kEchoWriteRow, kEchoFirstColumn);
  rig.Send(first_line);
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoWriteRow, kEchoFirstColumn, first_line));
  // A full line stays on row three with the cursor one past the window. It moves up only when the
  // next symbol needs room, which is why the older line is still on row two here.
  EXPECT_EQ(rig.screen().CursorColumn(), kEchoPastColumn);
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoDoneRow, kEchoFirstColumn, "an older line"));

  rig.Send("Q");
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoDoneRow, kEchoFirstColumn, first_line));
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoWriteRow, kEchoFirstColumn, "Q"));
  EXPECT_TRUE(RowsBlank(rig.screen(), kEchoWriteRow, kEchoWriteRow, kEchoFirstColumn + 1,
                        kEchoPastColumn - 1));
  EXPECT_EQ(rig.app.settings.EchoLine, "Q");
  // The window's edges are untouched.
  EXPECT_TRUE(RowsBlank(rig.screen(), kEchoDoneRow, kEchoWriteRow, 1, kEchoFirstColumn - 1));
  EXPECT_TRUE(RowsBlank(rig.screen(), kEchoDoneRow, kEchoWriteRow, kEchoPastColumn, 80));
}

TEST(SendSymbol, VisualModeNeverSplitsANameBetweenTheTwoRows) {
  VisualRig rig;
  const std::string start(56, 'E');
  rig.Send(start);
  SendSymbol(rig.app, kErrorSymbol);  // 56 + 5 would pass the last column
  // The three blanks fill columns 57 to 59 of the window, so the finished line replaces the whole
  // width of row two and nothing older shows at its end.
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoDoneRow, kEchoFirstColumn, start + "   "));
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoWriteRow, kEchoFirstColumn, "ERROR"));
  EXPECT_TRUE(RowsBlank(rig.screen(), kEchoWriteRow, kEchoWriteRow, kEchoFirstColumn + 5,
                        kEchoPastColumn - 1));
  EXPECT_EQ(rig.app.settings.EchoLine, "ERROR");
}

// 54 + 5 = 59 fills the window exactly and must not count as too long, so row two stays empty.
// Together with the 56 + 5 case this fixes the limit from both sides.
TEST(SendSymbol, VisualModeFitsANameThatEndsExactlyAtTheLastColumn) {
  VisualRig rig;
  rig.Send(std::string(54, 'T'));
  SendSymbol(rig.app, kErrorSymbol);
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoWriteRow, kEchoFirstColumn + 54, "ERROR"));
  EXPECT_EQ(rig.app.settings.EchoLine.size(), 59u);
  EXPECT_TRUE(RowsBlank(rig.screen(), kEchoDoneRow, kEchoDoneRow));
}

TEST(SendSymbol, VisualModeBlankIsAWordSpaceOfTheEchoLineAndSilent) {
  VisualRig rig;
  rig.Send("E");
  const std::size_t tones_before = rig.vm.tones().size();
  SendSymbol(rig.app, kBlankSymbol);
  rig.Send("T");
  EXPECT_EQ(rig.app.settings.EchoLine, "E T");
  EXPECT_TRUE(HasTextAt(rig.screen(), kEchoWriteRow, kEchoFirstColumn, "E T"));
  // Straight from the end of E to the first tone of T: nothing was added for the blank.
  EXPECT_EQ(Timeline(testing::TonesFrom(rig.vm, tones_before)), "1000x3 -x1 -x3 -x1");
}

TEST(SendSymbol, VisualModeWithoutEchoKeepsTheLineButPrintsNothing) {
  VisualRig rig;
  rig.app.settings.DisplayCharacters = WordFlag::No();
  rig.Send("SOS");
  EXPECT_EQ(rig.app.settings.EchoLine, "SOS");
  EXPECT_TRUE(RowsBlank(rig.screen(), 1, 25));
}

}  // namespace
}  // namespace veka
