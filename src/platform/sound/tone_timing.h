#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "core/tone_rules.h"

namespace veka {

// Tone lengths are kept in whole 1/32 ticks ("units"), and every boundary as the number of units
// since the start of a run of back-to-back tones. A boundary's sample (or nanosecond) is computed
// from that exact sum each time, never by adding up rounded lengths, so nothing drifts however
// long the run.
inline constexpr std::int64_t kUnitsPerTick = 32;

// A unit is the tick's fraction of a second divided by kUnitsPerTick, in lowest terms
// (10 / (182 * 32) s = 5 / 2912 s).
inline constexpr std::int64_t kUnitTimeNumerator =
    kTickSecondsNumerator / std::gcd(kTickSecondsNumerator, kTickSecondsDenominator * kUnitsPerTick);
inline constexpr std::int64_t kUnitTimeDenominator =
    kTickSecondsDenominator * kUnitsPerTick /
    std::gcd(kTickSecondsNumerator, kTickSecondsDenominator * kUnitsPerTick);

// A duration in ticks to the nearest unit; anything not positive (NaN included) is 0. A positive
// duration lasts at least one unit: only a request of 0 means "stop".
inline std::int64_t UnitsOfTicks(double ticks) {
  if (!(ticks > 0)) return 0;
  const double units = ClampToneTicks(ticks) * static_cast<double>(kUnitsPerTick);
  return std::max<std::int64_t>(1, std::llround(units));
}

// units * per_second * 5 / 2912, rounded to the nearest whole number (halves up). The whole
// multiples of 2912 units are taken apart first, so the products stay small for centuries.
constexpr std::int64_t ScaleUnits(std::int64_t units, std::int64_t per_second) {
  const std::int64_t whole = units / kUnitTimeDenominator;
  const std::int64_t rest = units % kUnitTimeDenominator;
  const std::int64_t rest_scaled =
      (2 * rest * per_second * kUnitTimeNumerator + kUnitTimeDenominator) / (2 * kUnitTimeDenominator);
  return whole * per_second * kUnitTimeNumerator + rest_scaled;
}

// The frame on which a boundary `units` after a run's start falls, counted from that start.
constexpr std::int64_t FramesOfUnits(std::int64_t units, int sample_rate) {
  return ScaleUnits(units, sample_rate);
}

// The same boundary in steady-clock time.
constexpr std::chrono::nanoseconds DurationOfUnits(std::int64_t units) {
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  return std::chrono::nanoseconds(ScaleUnits(units, kNanosecondsPerSecond));
}

}  // namespace veka
