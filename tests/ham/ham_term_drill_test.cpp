/*
 * Runs the ham term drill on a rig whose seed fixes its choices, then checks two records of the
 * run against each other: the text in a five by five grid on the screen and the tones sent. Tests
 * that need known text replace the rig's term table before the run starts. The F1 tests run the
 * drill twice with one seed: the first run, left alone, supplies the tick at which a character
 * sounds, and the second has F1 pressed at that moment.
 */
#include "ham/ham_term_drill.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "drill_test_support.h"

namespace veka {
namespace {

using ham_testing::CellText;
using ham_testing::DecodeSent;
using ham_testing::SeededRig;
using ham_testing::StartOfCharacter;
using ham_testing::WithoutBlanks;
using testing::HasTextAt;
using testing::Timeline;

// The last column starts at 66, so a cell of 14 ends at 79 and leaves column 80 to the frame.
constexpr int kCellWidth = 14;
// Items fill the grid row by row: item 12 stands at row 6 + 12 / 5 = 8, column 6 + 15 * 2 = 36.
int CellRow(int item) { return 6 + item / 5; }
int CellColumn(int item) { return 6 + 15 * (item % 5); }

std::string Cell(const TextScreen& screen, int item) {
  return CellText(screen, CellRow(item), CellColumn(item), kCellWidth);
}

TEST(HamTermDrill, SendsTwentyFiveTermsIntoTheGridAsTheyAreHeard) {
  for (int seed : {1, 2, 3}) {
    auto rig = SeededRig(seed);
    const auto& terms = rig->app.tables.HamTerms;
    const std::set<std::string> known(terms.begin(), terms.end());
    ASSERT_TRUE(rig->RunUntilIdle(HamTermDrill));
    const TextScreen& s = rig->screen();
    // Eight letters between two runs of 35 blanks cover columns 2 to 79, so a remnant of the row's
    // earlier text would fail here too.
    EXPECT_TRUE(HasTextAt(s, 20, 2, std::string(35, ' ') + "Finished" + std::string(35, ' ')));
    const std::vector<std::string> heard = DecodeSent(rig->vm.tones(), 1000);
    ASSERT_EQ(heard.size(), 25u) << "seed " << seed;
    for (int item = 0; item < 25; ++item) {
      const std::string shown = Cell(s, item);
      EXPECT_TRUE(known.count(shown)) << "\"" << shown << "\"\n" << testing::ScreenDump(s);
      // A blank makes no tone, so it is taken out of the cell's text before the two are compared.
      EXPECT_EQ(WithoutBlanks(shown), heard[static_cast<std::size_t>(item)]) << "item " << item;
    }
    EXPECT_TRUE(testing::RowsBlank(s, 2, 5, 2, 79));
    EXPECT_TRUE(testing::RowsBlank(s, 11, 19, 2, 79));
    EXPECT_TRUE(HasTextAt(s, 8, 80, "║"));
  }
}

TEST(HamTermDrill, TheLongestTermsFitTheLastColumnInsideTheFrame) {
  auto rig = SeededRig(4);
  rig->app.tables.HamTerms = {"GROUND PLANE", "POWER SUPPLY"};
  ASSERT_TRUE(rig->RunUntilIdle(HamTermDrill));
  for (int item = 4; item < 25; item += 5) {
    const std::string shown = Cell(rig->screen(), item);
    EXPECT_TRUE(shown == "GROUND PLANE" || shown == "POWER SUPPLY") << shown;
    EXPECT_TRUE(HasTextAt(rig->screen(), CellRow(item), 80, "║"));
  }
}

TEST(HamTermDrill, ABlankInATermIsTheBlankSymbolShownAndSilent) {
  auto rig = SeededRig(5);
  rig->app.tables.HamTerms = {"HOW COPY"};
  ASSERT_TRUE(rig->RunUntilIdle(HamTermDrill));
  EXPECT_EQ(Cell(rig->screen(), 0), "HOW COPY");
  EXPECT_EQ(Cell(rig->screen(), 24), "HOW COPY");
  // W and C follow each other with the gap of two letters of one word.
  EXPECT_EQ(DecodeSent(rig->vm.tones(), 1000).front(), "HOWCOPY");
}

TEST(HamTermDrill, DigitsAreFoundAmongTheSymbolNames) {
  auto rig = SeededRig(6);
  rig->app.tables.HamTerms = {"160 MTR"};
  ASSERT_TRUE(rig->RunUntilIdle(HamTermDrill));
  EXPECT_EQ(Cell(rig->screen(), 12), "160 MTR");
  EXPECT_EQ(DecodeSent(rig->vm.tones(), 1000)[12], "160MTR");
  const auto sounding = rig->vm.SoundingTones();
  // "1" is .----: one dit then four dahs open the drill.
  EXPECT_EQ(Timeline({sounding.begin(), sounding.begin() + 5}),
            "1000x1 1000x3 1000x3 1000x3 1000x3");
}

TEST(HamTermDrill, TwoExtraSymbolGapsFollowEveryTermButTheLast) {
  auto rig = SeededRig(7);
  rig->app.tables.HamTerms = {"QSL"};
  ASSERT_TRUE(rig->RunUntilIdle(HamTermDrill));
  EXPECT_EQ(Timeline({rig->vm.tones().begin(), rig->vm.tones().begin() + 2}), "-x30 -x1");
  // Q S L ends with L's last dit; the gap after it tells whether another term follows.
  const std::string qsl =
      "1000x3 -x1 1000x3 -x1 1000x1 -x1 1000x3 -x1 -x3 -x1 "
      "1000x1 -x1 1000x1 -x1 1000x1 -x1 -x3 -x1 "
      "1000x1 -x1 1000x3 -x1 1000x1 -x1 1000x1 -x1 -x3 -x1";
  std::string expected = "-x30 -x1";
  for (int item = 0; item < 25; ++item) {
    expected += " " + qsl;
    // From L's last dit to the next Q the silence is 1 + 3 + 1 for the end of the letter plus 3 +
    // 1 + 3 + 1 here, 13 in all, against 5 between letters of one term.
    if (item < 24) expected += " -x3 -x1 -x3 -x1";
  }
  expected += " -x5 -x1 40x1";
  EXPECT_EQ(Timeline(rig->vm.tones()).substr(0, expected.size()), expected);
}

// F1 is looked at before each term and before each character that is not a letter.
TEST(HamTermDrill, F1TakesEffectBeforeTheNextTermOrTheNextDigitOrBlank) {
  // Item 9 ends the second row, so the cell that must stay empty after the stop, item 10, is the
  // first of the third.
  constexpr int kItem = 9;
  struct Case {
    const char* term;
    int characters_shown;  // the character that sounds when F1 is pressed
    const char* shown_at_stop;
  };
  const Case cases[] = {
      {"10 MTR", 1, "1"},       // before the 0
      {"10 MTR", 2, "10"},      // before the blank
      {"10 MTR", 4, "10 MTR"},  // letters run on to the end of the term
      {"QSL", 1, "QSL"},        // a term of letters stops only before the next term
      {"HOW COPY", 2, "HOW"},   // before the blank
      {"HOW COPY", 5, "HOW COPY"},
  };
  for (const Case& c : cases) {
    auto reference = SeededRig(8);
    reference->app.tables.HamTerms = {c.term};
    ASSERT_TRUE(reference->RunUntilIdle(HamTermDrill));
    // Both runs share seed 8 and so keep the same timing until the key: a tick read from the first
    // holds in the second. The extra half tick puts the press after the character has begun.
    const double tick = StartOfCharacter(*reference, CellRow(kItem), CellColumn(kItem), kCellWidth,
                                         c.characters_shown) +
                        0.5;
    auto rig = SeededRig(8);
    rig->app.tables.HamTerms = {c.term};
    rig->vm.PressFAt(tick, 1);
    rig->Run(HamTermDrill);
    EXPECT_EQ(Cell(rig->screen(), kItem), c.shown_at_stop) << c.term << " " << c.characters_shown;
    EXPECT_EQ(Cell(rig->screen(), kItem + 1), "") << c.term << " " << c.characters_shown;
    EXPECT_TRUE(HasTextAt(rig->screen(), 20, 28, "25 Ham Terms Will Be Sent"));
  }
}

// No term follows item 24, and letters do not look at F1, so the key stays unread until the drill
// waits at its end.
TEST(HamTermDrill, F1DuringTheLastTermOfLettersIsTakenByTheWaitAfterTheSweep) {
  auto reference = SeededRig(9);
  reference->app.tables.HamTerms = {"QSL"};
  ASSERT_TRUE(reference->RunUntilIdle(HamTermDrill));
  const double tick = StartOfCharacter(*reference, CellRow(24), CellColumn(24), kCellWidth, 1);
  auto rig = SeededRig(9);
  rig->app.tables.HamTerms = {"QSL"};
  rig->vm.PressFAt(tick + 0.5, 1);
  rig->Run(HamTermDrill);
  EXPECT_EQ(Cell(rig->screen(), 24), "QSL");
  EXPECT_TRUE(HasTextAt(rig->screen(), 20, 37, "Finished"));
  // The tones match the uninterrupted run from start to end, so the key neither cut the last term
  // short nor dropped the closing tones.
  EXPECT_EQ(Timeline(rig->vm.tones()), Timeline(reference->vm.tones()));
}

TEST(HamTermDrill, WithoutDisplayedCharactersTheGridStaysEmpty) {
  auto rig = SeededRig(10);
  rig->app.settings.DisplayCharacters = WordFlag::No();
  ASSERT_TRUE(rig->RunUntilIdle(HamTermDrill));
  EXPECT_EQ(DecodeSent(rig->vm.tones(), 1000).size(), 25u);
  EXPECT_TRUE(testing::RowsBlank(rig->screen(), 2, 19, 2, 79));
  EXPECT_TRUE(HasTextAt(rig->screen(), 20, 37, "Finished"));
}

}  // namespace
}  // namespace veka
