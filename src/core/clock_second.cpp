#include "core/clock_second.h"

#include <algorithm>
#include <cmath>

#include "core/tone_rules.h"

namespace veka {

double TicksUntilNextBeat(const LocalDateTime& now, int beats_per_second) {
  const int beats = std::clamp(beats_per_second, 1, kMicrosecondsPerSecond);
  // A machine that cannot tell the fraction says 0; anything outside the second is taken as its
  // nearest end, so the wait is never negative nor longer than a beat and the margin.
  const double into =
      static_cast<double>(std::clamp(now.microsecond, 0, kMicrosecondsPerSecond - 1)) /
      kMicrosecondsPerSecond;
  const double next = (std::floor(into * beats) + 1) / beats;
  return (next - into) * kTicksPerSecond + kPastTheSecondTicks;
}

bool SameSecond(const LocalDateTime& a, const LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

}  // namespace veka
