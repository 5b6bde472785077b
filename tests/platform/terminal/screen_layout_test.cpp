/*
 * Checks where the 80 by 25 screen goes in a terminal, the message shown when it does not fit, and
 * the word wrapping. Lines are joined with newlines, so that breaks show up in the comparison.
 */
#include "platform/terminal/screen_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace veka {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Spare room is halved and rounded down: 30 rows leave 5, so top is 2, while a single spare row or
// column gives 0. A screen that does not fit reports 0, 0.
TEST(ScreenLayout, TheScreenIsCentredInALargerTerminal) {
  struct Case {
    int rows, columns;
    bool fits;
    int top, left;
  };
  const Case cases[] = {
      {25, 80, true, 0, 0},  {30, 100, true, 2, 10}, {26, 81, true, 0, 0},
      {27, 82, true, 1, 1},  {24, 80, false, 0, 0},  {25, 79, false, 0, 0},
      {20, 60, false, 0, 0}, {0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    const ScreenPlacement placement = PlaceScreen(c.rows, c.columns);
    EXPECT_EQ(placement.fits, c.fits) << c.rows << "x" << c.columns;
    EXPECT_EQ(placement.top, c.top) << c.rows << "x" << c.columns;
    EXPECT_EQ(placement.left, c.left) << c.rows << "x" << c.columns;
  }
}

TEST(ScreenLayout, TooSmallMessageSaysWhatIsNeededAndWhatThereIs) {
  const std::vector<std::string> lines = TooSmallMessage(20, 60);
  const std::string text = Joined(lines);
  EXPECT_NE(text.find("at least 80 columns and 25 rows"), std::string::npos) << text;
  EXPECT_NE(text.find("60 columns and 20 rows"), std::string::npos) << text;
  EXPECT_NE(text.find("Escape"), std::string::npos) << text;
  EXPECT_NE(text.find("0 for F10"), std::string::npos) << text;
  // Two columns less than the 60 available.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 58u) << line;
  EXPECT_LE(lines.size(), 20u);
}

// Cut in both directions; a terminal of no size gives no lines.
TEST(ScreenLayout, TooSmallMessageIsCutToATinyTerminal) {
  const std::vector<std::string> lines = TooSmallMessage(3, 12);
  EXPECT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 12u) << line;
  EXPECT_TRUE(TooSmallMessage(0, 0).empty());
}

// Runs of blanks shrink to one space. The rest of a cut word shares its line: "ij x" is exactly 4
// wide.
TEST(ScreenLayout, WrapWordsKeepsWordsWholeAndCutsOnlyOverlongOnes) {
  EXPECT_EQ(Joined(WrapWords("the quick brown fox", 9)), "the quick\nbrown fox\n");
  EXPECT_EQ(Joined(WrapWords("a  b\tc", 80)), "a b c\n");
  EXPECT_EQ(Joined(WrapWords("abcdefghij x", 4)), "abcd\nefgh\nij x\n");
  EXPECT_TRUE(WrapWords("anything", 0).empty());
}

}  // namespace
}  // namespace veka
