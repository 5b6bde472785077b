#include "core/clock_second.h"

#include <algorithm>

#include "core/tone_rules.h"

namespace veka {

double TicksUntilNextSecond(const LocalDateTime& now) {
  // A machine that cannot tell the fraction says 0; anything outside the second is taken as its
  // nearest end, so the wait is never negative nor longer than a second and the margin.
  const int into = std::clamp(now.microsecond, 0, kMicrosecondsPerSecond - 1);
  const double left = static_cast<double>(kMicrosecondsPerSecond - into) / kMicrosecondsPerSecond;
  return left * kTicksPerSecond + kPastTheSecondTicks;
}

bool SameSecond(const LocalDateTime& a, const LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

}  // namespace veka
