#include "core/score.h"

#include <cassert>

namespace veka {

namespace {
constexpr long long kFullScoreHundredths = 100 * 100;  // 100 %
}  // namespace

long long ScoreHundredths(int correct, int asked) {
  assert(correct >= 0);
  if (asked <= 0) return 0;
  // The whole part of numerator / asked + 1/2, with both sides doubled to stay in whole numbers.
  const long long numerator = kFullScoreHundredths * correct;
  return (2 * numerator + asked) / (2LL * asked);
}

double ScorePercent(int correct, int asked) {
  return static_cast<double>(ScoreHundredths(correct, asked)) / 100.0;
}

}  // namespace veka
