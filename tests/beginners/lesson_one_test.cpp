/*
 * Runs LessonOne on a test rig with scripted keys and reads the screen it stops on. ShowPage
 * presses F1 often enough to reach a page and hands back a copy of the screen, which the table of
 * PageCase entries is then checked against: frame, heading, prompt, exact lines and the set of
 * rows in use. Rows, NumberList and SymbolTableLines build the expected side of that table. The
 * last two tests cover the keys instead: what turns a page, and what is left unread when the
 * lesson ends.
 */
#include "beginners/lesson_one.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/symbol_table.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::RowsBlank;
using testing::TestRig;
using testing::TextAt;

struct Line {
  int row;
  int column;
  std::string text;
};

// The rows are compared as an exact set, while lines and mentions need only be found. A text may
// be missing from lines, but its row must be in rows.
struct PageCase {
  int page;
  std::set<int> rows;  // every row with text between the heading and the prompt
  std::vector<Line> lines;
  std::vector<std::string> mentions;  // shown somewhere on the page
};

// Both ends of a range are included, so {5, 6}, {8, 11} gives 5, 6, 8, 9, 10, 11 and {11, 11}
// gives the single row 11.
std::set<int> Rows(std::initializer_list<std::pair<int, int>> ranges) {
  std::set<int> rows;
  for (auto [first, last] : ranges) {
    for (int r = first; r <= last; ++r) rows.insert(r);
  }
  return rows;
}

// The newline after each row keeps a mention from matching text that runs from one row into the
// next.
std::string PageText(const TextScreen& screen) {
  std::string text;
  for (int row = 4; row <= 21; ++row) text += TextAt(screen, row, 2, 78) + "\n";
  return text;
}

// The page shown after pressing F1 page - 1 times.
TextScreen ShowPage(int page) {
  // The rig lives only for this call, so the screen is returned by value. Page 1 needs no key, and
  // page 8 needs seven.
  TestRig rig;
  for (int i = 1; i < page; ++i) rig.vm.PressF(1);
  EXPECT_TRUE(rig.RunUntilIdle(LessonOne));
  EXPECT_TRUE(rig.vm.tones().empty());
  return rig.screen();
}

// Digit d stands on row 8 + d, so 1 to 9 fill rows 9 to 17. Zero comes last, on row 18, and is
// written out because it breaks that order.
std::vector<Line> NumberList() {
  std::vector<Line> lines;
  for (int d = 1; d <= 9; ++d) {
    lines.push_back(
        {8 + d, 35, std::to_string(d) + "   " + std::string(SymbolCode(kFirstDigit + d))});
  }
  lines.push_back({18, 35, "0   -----"});
  return lines;
}

// Five symbols to a row, filled from left to right: symbol 1 is at row 8, column 10, symbol 5 at
// row 8, column 70, symbol 6 at row 9, column 10, and symbol 40 ends row 15.
std::vector<Line> SymbolTableLines() {
  const int columns[] = {10, 25, 40, 55, 70};
  std::vector<Line> lines;
  for (int i = 1; i <= 40; ++i) {
    lines.push_back({8 + (i - 1) / 5, columns[(i - 1) % 5],
                     std::string(SymbolName(i)) + "  " + std::string(SymbolCode(i))});
  }
  // Row 16 has its own columns and puts the signs in brackets, so it can't come from the loop.
  const std::vector<Line> signs = {{16, 6, "ERROR  ........"},
                                   {16, 22, "(AR)  .-.-."},
                                   {16, 37, "(AS)  .-..."},
                                   {16, 52, "(SK)  ...-.-"},
                                   {16, 67, "(BT)  -...-"}};
  lines.insert(lines.end(), signs.begin(), signs.end());
  return lines;
}

TEST(LessonOne, EachPageHasItsHeadingItsLinesAndThePrompt) {
  std::vector<PageCase> cases = {
      {1,
       Rows({{5, 6}, {8, 11}, {13, 20}}),
       {{5, 20, "There Are Two Only Sounds That You Will Need"},
        {9, 57, "==>        ."},
        {11, 57, "==>        -"}},
       {"DIT", "DAH"}},
      {2,
       {8, 9, 12, 13, 15, 16},
       {{8, 20, "Believe It Or Not, You Have Already Learned"}},
       {" E", " T"}},
      {3,
       Rows({{5, 7}, {11, 11}, {13, 13}, {15, 15}}),
       {{5, 20, "Most People Are Familar With One Famous"},
        {11, 20, "In Code This Is  Di-Di-Dit Dah-Dah-Dah Di-Di-Dit"},
        {13, 20, "                    S          O          S    "},
        {15, 20, "                 .  .  .   _   _   _   .  .  . "}},
       {"SOS"}},
      {4,
       Rows({{5, 19}}),
       {{5, 20, "Most Characters In Morse Code Will Have"}},
       {".----", "..---", "-....", "-----", "Di-Dah-Dah-Dah-Dah"}},
      {5, Rows({{5, 5}, {9, 18}}), NumberList(), {}},
      {6,
       Rows({{5, 10}}),
       {{5, 20, "Since We Are Only Human And Tend To Make Mistakes,"}},
       {"........", "ERROR"}},
      {7,
       Rows({{5, 7}, {11, 11}, {15, 15}}),
       {{5, 20, "Guess What? ... We Have Already Covered One Third Of The"},
        {7, 20, "Knowing The International Morse Code!"},
        {11, 20, "Characters Discussed So Far:                   "},
        {15, 16, "E  T  S  O  1  2  3  4  5  6  7  8  9  0  ERROR"}},
       {}},
      {8, Rows({{5, 5}, {8, 16}}), SymbolTableLines(), {}},
  };
  // Pages 5 and 8 take their lines from a helper, so their opening line is added here. The indexes
  // are page - 1 and must follow any change in the order of the cases.
  cases[4].lines.push_back({5, 20, "The Following Is A List Of The Numbers"});
  cases[7].lines.push_back(
      {5, 5, "The Following List Shows All Of The Characters Covered By This Course"});

  for (const PageCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page);
    const TextScreen screen = ShowPage(c.page);
    EXPECT_TRUE(HasTextAt(screen, 2, 35, "Lesson # 1"));
    EXPECT_TRUE(HasTextAt(screen, 3, 34, "Introduction"));
    EXPECT_TRUE(HasTextAt(screen, 22, 27, "F1 KEY TO CONTINUE"));
    for (int row = 2; row <= 22; ++row) {
      EXPECT_TRUE(HasTextAt(screen, row, 1, "║"));
      EXPECT_TRUE(HasTextAt(screen, row, 80, "║"));  // no line runs past the frame
    }
    for (const Line& line : c.lines)
      EXPECT_TRUE(HasTextAt(screen, line.row, line.column, line.text));
    // Collecting the rows that hold text catches a stray line as well as a missing one. Rows 2, 3
    // and 22 are left out, as the heading and prompt are checked above.
    std::set<int> rows;
    for (int row = 4; row <= 21; ++row) {
      if (!RowsBlank(screen, row, row, 2, 79)) rows.insert(row);
    }
    EXPECT_EQ(rows, c.rows);
    const std::string text = PageText(screen);
    for (const std::string& m : c.mentions) EXPECT_NE(text.find(m), std::string::npos) << m;
  }
}

TEST(LessonOne, TeachingLinesStartAtColumnTwenty) {
  // Pages 7 and 8 can't be in this list: they have lines starting at columns 16 and 5.
  for (int page : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(RowsBlank(ShowPage(page), 4, 21, 2, 19));
  }
}

// With one F1 among the other keys, the lesson must stop on page 2. The blank after the F1 shows
// that page 2 ignores other keys too.
TEST(LessonOne, OnlyF1TurnsThePage) {
  TestRig rig;
  rig.vm.Type("a");
  rig.vm.PressChar(kEnter);
  rig.vm.PressF(2);
  rig.vm.PressArrow(kDownArrow);
  rig.vm.PressF(1);
  rig.vm.Type(" ");
  EXPECT_TRUE(rig.RunUntilIdle(LessonOne));
  EXPECT_TRUE(HasTextAt(rig.screen(), 8, 20, "Believe It Or Not, You Have Already Learned"));
}

TEST(LessonOne, EndsAfterTheEighthPageWithoutASound) {
  TestRig rig;
  for (int i = 0; i < 8; ++i) rig.vm.PressF(1);
  rig.vm.Type("x");
  // Run is used here because the eighth F1 makes the lesson return by itself, rather than wait for
  // another key.
  rig.Run(LessonOne);
  EXPECT_TRUE(rig.vm.KeysLeft());  // the key after the last F1 is left for the menu
  EXPECT_TRUE(rig.vm.tones().empty());
  EXPECT_TRUE(HasTextAt(rig.screen(), 16, 67, "(BT)  -...-"));
}

}  // namespace
}  // namespace veka
