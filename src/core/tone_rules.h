#pragma once

#include <algorithm>
#include <cstdint>

namespace veka {

// The clock tick, the unit of every tone and silence: 10/182 s, the PC timer's 18.2 per second.
// Kept as a fraction so that sample positions can be computed from it exactly.
inline constexpr std::int64_t kTickSecondsNumerator = 10;
inline constexpr std::int64_t kTickSecondsDenominator = 182;
inline constexpr double kTicksPerSecond =
    static_cast<double>(kTickSecondsDenominator) / static_cast<double>(kTickSecondsNumerator);

// The tone request that sounds nothing but takes its time.
inline constexpr double kSilence = 32767;
// Tones above this are past what a trainee hears (and past what small speakers play): they take
// their time like the silence tone and sound nothing, on every machine.
inline constexpr double kHighestAudible = 16000;

// Whether a tone request at this frequency is heard at all.
constexpr bool Sounds(double frequency) { return frequency > 0 && frequency <= kHighestAudible; }
// The same for a synthesis at this sample rate, which cannot play anything at half of it or above.
constexpr bool Sounds(double frequency, int sample_rate) { return Sounds(frequency) && frequency < 0.5 * sample_rate; }

// Longer requests are shortened to this (about 13 days), which keeps every sum of sample counts
// far from overflow.
inline constexpr double kLongestToneTicks = 2.0e7;

// A requested duration as every machine may take it: not positive (NaN and -inf included) is 0,
// which ends the sound; anything longer than kLongestToneTicks (inf included) is that.
constexpr double ClampToneTicks(double ticks) {
  if (!(ticks > 0)) return 0;
  return std::min(ticks, kLongestToneTicks);
}

}  // namespace veka
