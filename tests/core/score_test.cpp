#include "core/score.h"

#include <gtest/gtest.h>

#include "core/text_screen.h"

namespace veka {
namespace {

struct ScoreCase {
  int correct;
  int asked;
  long long hundredths;
  const char* printed;
};

// The last three are where working in binary fractions goes wrong: 3.125 rounded by printf
// goes to the even 3.12; 23 of 160 is 14.37499... when divided first; 23 of 4000 is 0.57499...
// when multiplied first.
TEST(Score, KeepsTwoDecimalsWithAHalfGoingUp) {
  const ScoreCase cases[] = {
      {2, 3, 6667, " 66.67 "}, {1, 3, 3333, " 33.33 "},  {5, 8, 6250, " 62.5 "},
      {4, 4, 10000, " 100 "},  {0, 3, 0, " 0 "},         {21, 25, 8400, " 84 "},
      {22, 25, 8800, " 88 "},  {25, 25, 10000, " 100 "}, {0, 25, 0, " 0 "},
      {1, 6, 1667, " 16.67 "}, {1, 32, 313, " 3.13 "},   {23, 160, 1438, " 14.38 "},
      {23, 4000, 58, " .58 "}, {1, 8000, 1, " .01 "},    {3, 8000, 4, " .04 "},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.correct << " of " << c.asked);
    EXPECT_EQ(ScoreHundredths(c.correct, c.asked), c.hundredths);
    EXPECT_EQ(FormatNumber(ScorePercent(c.correct, c.asked)), c.printed);
  }
}

TEST(Score, NothingAskedScoresNothing) {
  EXPECT_EQ(ScoreHundredths(0, 0), 0);
  EXPECT_EQ(ScorePercent(0, 0), 0);
}

TEST(Score, LongRunsDoNotOverflow) {
  EXPECT_EQ(ScoreHundredths(2'000'000'000, 2'000'000'000), 10000);
  EXPECT_EQ(ScoreHundredths(1'999'999'999, 2'000'000'000), 10000);
  EXPECT_EQ(ScoreHundredths(1'999'000'000, 2'000'000'000), 9995);
}

}  // namespace
}  // namespace veka
