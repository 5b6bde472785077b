#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace veka::testing {

// The loudest sample of each consecutive window of `window` frames (the last may be shorter).
inline std::vector<double> Envelope(const std::vector<float>& samples, std::size_t window) {
  std::vector<double> level;
  for (std::size_t from = 0; from < samples.size(); from += window) {
    const std::size_t to = std::min(samples.size(), from + window);
    double loudest = 0;
    for (std::size_t i = from; i < to; ++i) loudest = std::max(loudest, std::abs(static_cast<double>(samples[i])));
    level.push_back(loudest);
  }
  return level;
}

// The largest change from one sample to the next between frames `from` and `to`: a click or a
// jump in phase shows as a step far larger than the waveform's own.
inline double LargestStep(const std::vector<float>& samples, std::int64_t from, std::int64_t to) {
  const std::int64_t size = static_cast<std::int64_t>(samples.size());
  from = std::clamp<std::int64_t>(from, 0, size);
  to = std::clamp<std::int64_t>(to, from, size);
  double largest = 0;
  for (std::int64_t i = from; i + 1 < to; ++i) {
    largest = std::max(largest, std::abs(static_cast<double>(samples[i + 1]) - samples[i]));
  }
  return largest;
}

// The strength of one frequency in a stretch of signal (Goertzel filter over a Hann window).
inline double ToneMagnitude(const std::vector<float>& samples, double frequency, int sample_rate) {
  const double w = 2 * std::numbers::pi * frequency / sample_rate;
  const double coefficient = 2 * std::cos(w);
  const double n = static_cast<double>(samples.size());
  double s1 = 0;
  double s2 = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
    const double s0 = hann * samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
}

}  // namespace veka::testing
