#pragma once

namespace veka {

// The receiver's controls, by function key number.
inline constexpr int kPullThePlugKey = 1;
inline constexpr int kNoiseLimiterKey = 2;
inline constexpr int kVisualModeKey = 3;
inline constexpr int kAudioModeKey = 4;
inline constexpr int kTuneKey = 5;
inline constexpr int kScanKey = 6;

}  // namespace veka
