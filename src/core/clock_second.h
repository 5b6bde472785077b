#pragma once

#include "core/machine.h"

namespace veka {

// How long after a second (or a part of it) begins a clock that shows whole seconds reads the
// time again: a little past the start (about 11 ms), so that a wait ending a hair early or a wall
// clock a hair behind the waiting clock still finds the new second, and far inside the 0.12 s a
// shown second may lag.
inline constexpr double kPastTheSecondTicks = 0.2;

inline constexpr int kMicrosecondsPerSecond = 1'000'000;

// Ticks from `now` until the clock should be read again at the next of `beats_per_second` equal
// parts of its second: with 1, to show its next second.
double TicksUntilNextBeat(const LocalDateTime& now, int beats_per_second);

// Whether two readings show the same second (the date included).
bool SameSecond(const LocalDateTime& a, const LocalDateTime& b);

}  // namespace veka
