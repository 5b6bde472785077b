#pragma once

namespace veka {

// A percentage score in hundredths, a half in the third decimal going up (2 of 3 gives 6667).
// It is worked out from the two counts in whole numbers, because a percentage held in binary
// floating point lands just below a half often enough (14.375 becomes 14.37499...) to round
// the wrong way. No questions asked gives 0.
long long ScoreHundredths(int correct, int asked);

// The same score as the number the screens print: 66.67, 62.5, 100.
double ScorePercent(int correct, int asked);

}  // namespace veka
