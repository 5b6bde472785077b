/*
 * Tests the 80 by 25 text screen: where printed text lands, how it wraps and scrolls, which
 * colours new cells take, how numbers are written and when the version changes. The tests place
 * the cursor, print and read the cells back. The second argument of a print call asks for a line
 * break after the text.
 */
#include "core/text_screen.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::RowText;

TEST(TextScreenPrinting, ANameThatDoesNotFitStartsTheNextRow) {
  TextScreen screen;
  screen.PlaceCursor(3, 78);
  screen.PrintText("ERROR", false);
  EXPECT_TRUE(testing::RowsBlank(screen, 3, 3));
  EXPECT_TRUE(HasTextAt(screen, 4, 1, "ERROR"));
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 6);
}

// 85 characters fit on no row, so moving the text down whole would not help. From column 1 it is
// split instead, 80 and 5.
TEST(TextScreenPrinting, ALongTextFromColumnOneWrapsAtColumnEighty) {
  TextScreen screen;
  screen.PlaceCursor(5, 1);
  screen.PrintText(std::string(85, 'x'), false);
  EXPECT_EQ(RowText(screen, 5), std::string(80, 'x'));
  EXPECT_TRUE(HasTextAt(screen, 6, 1, "xxxxx "));
  EXPECT_EQ(screen.CursorColumn(), 6);
}

// "abc" ends exactly in column 80. The cursor moves on at once, without waiting for another
// character.
TEST(TextScreenPrinting, WritingColumnEightyMovesOnAsAfterALineBreak) {
  TextScreen screen;
  screen.PlaceCursor(7, 78);
  screen.PrintText("abc", false);
  EXPECT_TRUE(HasTextAt(screen, 7, 78, "abc"));
  EXPECT_EQ(screen.CursorRow(), 8);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(TextScreenPrinting, ALineBreakOnRow24Or25ScrollsRowsOneTo24AndNeverRow25) {
  for (int row : {24, 25}) {
    TextScreen screen;
    screen.PlaceCursor(1, 1);
    screen.PrintText("top", false);
    screen.PlaceCursor(2, 1);
    screen.PrintText("second", false);
    screen.PlaceCursor(25, 1);
    screen.PrintText("status", false);
    screen.PlaceCursor(row, 10);
    screen.PrintText("here", true);
    SCOPED_TRACE(row);
    EXPECT_TRUE(HasTextAt(screen, 1, 1, "second"));
    EXPECT_TRUE(HasTextAt(screen, 25, 1, "status"));
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_TRUE(testing::RowsBlank(screen, 24, 24));
    // Only text printed on row 24 moves up with the scroll, to row 23. Row 25 stays put, so in
    // that pass there is nothing to look for here.
    if (row == 24) {
      EXPECT_TRUE(HasTextAt(screen, 23, 10, "here"));
    }
  }
}

TEST(TextScreenPrinting, ScrolledInRowTakesTheCurrentBackground) {
  TextScreen screen;
  screen.SetColors(15, 1, 1);
  screen.PlaceCursor(24, 1);
  // An empty text with a line break on row 24 is enough to scroll.
  screen.PrintText("", true);
  EXPECT_TRUE(testing::HasColorsAt(screen, 24, 1, 80, 15, 1));
}

TEST(TextScreenPrinting, ClearScreenTakesTheBackgroundAndHomesTheCursor) {
  TextScreen screen;
  screen.SetColors(14, 4, 2);
  screen.PlaceCursor(10, 10);
  screen.ClearScreen();
  // Row 25 is checked because scrolling leaves it alone, while clearing must reach it too.
  EXPECT_TRUE(testing::HasColorsAt(screen, 25, 1, 80, 14, 4));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.Border(), 2);
}

// The sign's place is blank for zero and positive numbers, and a fraction below one has no leading
// zero: 0.5 gives " .5 ".
TEST(NumberFormat, PrintsASignOrBlankTheDigitsAndABlank) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{3, " 3 "}, Case{25, " 25 "}, Case{-7, "-7 "}, Case{0, " 0 "},
                        Case{66.67, " 66.67 "}, Case{62.5, " 62.5 "}, Case{100, " 100 "},
                        Case{0.5, " .5 "}, Case{32767, " 32767 "}}) {
    EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
  }
}

TEST(NumberFormat, ReadsAsThePcPrintedItInsideTexts) {
  TextScreen screen;
  screen.PlaceCursor(6, 30);
  screen.PrintText("Test Level ", false);
  screen.PrintNumber(3, false);
  screen.PrintText(" Of 25", false);
  // The number's own blanks add to those in the texts, which gives two on each side of the 3.
  EXPECT_TRUE(HasTextAt(screen, 6, 30, "Test Level  3  Of 25"));
}

// Unlike the plain format there is no blank at the end, so 32767 fills all five places. 2.5 goes
// up to 3.
TEST(NumberFormat, FormattedNumbersAreRoundedAndRightAlignedInFive) {
  EXPECT_EQ(FormatNumberField(1000), " 1000");
  EXPECT_EQ(FormatNumberField(10), "   10");
  EXPECT_EQ(FormatNumberField(32767), "32767");
  EXPECT_EQ(FormatNumberField(2.5), "    3");
  EXPECT_EQ(FormatNumberField(-4), "   -4");
}

// Going back to column 10 and printing the same eight characters leaves the version as it was; one
// changed digit is enough to alter it.
TEST(TextScreenVersion, RewritingTheSameTextIsNoChange) {
  TextScreen screen;
  screen.PlaceCursor(3, 10);
  screen.PrintText("10:00:00", false);
  const auto version = screen.Version();
  screen.PlaceCursor(3, 10);
  screen.PrintText("10:00:00", false);
  EXPECT_EQ(screen.Version(), version);
  screen.PlaceCursor(3, 10);
  screen.PrintText("10:00:01", false);
  EXPECT_NE(screen.Version(), version);
}

}  // namespace
}  // namespace veka
