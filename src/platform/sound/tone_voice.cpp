#include "platform/sound/tone_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/tone_rules.h"

namespace veka {

namespace {

constexpr double kRampSeconds = 0.005;
// Below the first frequency a tone gets the full set of square-wave harmonics, above the second
// none; in between they fade, so moving the pitch never changes the sound abruptly.
constexpr double kFullHarmonicsBelow = 120;
constexpr double kNoHarmonicsAbove = 240;
// Harmonics stop here (or at 45 % of the sample rate, if that is lower): plenty for a small
// speaker, and far from any aliasing.
constexpr double kHarmonicCeiling = 3000;
constexpr double kHarmonicCeilingOfRate = 0.45;

}  // namespace

ToneVoice::ToneVoice(int sample_rate)
    : sample_rate_(sample_rate),
      ramp_frames_(std::max(1, static_cast<int>(std::lround(kRampSeconds * sample_rate)))),
      ramp_(ramp_frames_ + 1) {
  for (int i = 0; i <= ramp_frames_; ++i) {
    ramp_[i] = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / ramp_frames_));
  }
  for (Table& table : tables_) table.values.assign(kTableSize + 1, 0.0f);
}

ToneVoice::Overtones ToneVoice::OvertonesFor(double frequency, int in_use) {
  Overtones overtones;
  overtones.step = frequency / sample_rate_;
  const double gain =
      std::clamp((kNoHarmonicsAbove - frequency) / (kNoHarmonicsAbove - kFullHarmonicsBelow), 0.0, 1.0);
  if (gain == 0) return overtones;
  const double ceiling = std::min(kHarmonicCeiling, kHarmonicCeilingOfRate * sample_rate_);
  while (overtones.count < kHarmonics && (2 * overtones.count + 3) * frequency <= ceiling) ++overtones.count;
  if (overtones.count == 0) return overtones;
  for (int t = 0; t < static_cast<int>(tables_.size()); ++t) {
    if (tables_[t].frequency == frequency) {
      overtones.table = t;
      return overtones;
    }
  }
  overtones.table = in_use == 0 ? 1 : 0;
  Fill(tables_[overtones.table], frequency, gain, overtones.count);
  return overtones;
}

// sin(k x) for k = 3, 5, ... by repeated multiplication of e^(i x) with e^(2 i x), all from one
// sine and one cosine; a square wave's odd harmonics fall as 1/k.
void ToneVoice::Fill(Table& table, double frequency, double gain, int count) {
  for (int i = 0; i < kTableSize; ++i) {
    const double angle = 2 * std::numbers::pi * i / kTableSize;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const double twice_re = c * c - s * s;
    const double twice_im = 2 * s * c;
    double re = c;
    double im = s;
    double sum = 0;
    for (int h = 0; h < count; ++h) {
      const double next_re = re * twice_re - im * twice_im;
      im = re * twice_im + im * twice_re;
      re = next_re;
      sum += im / (2 * h + 3);
    }
    table.values[i] = static_cast<float>(gain * sum);
  }
  table.values[kTableSize] = table.values[0];
  table.frequency = frequency;
}

void ToneVoice::Press(double frequency) {
  if (!Sounds(frequency, sample_rate_)) {
    Release();
    return;
  }
  const double step = frequency / sample_rate_;
  if (StaysSilent()) {
    overtones_ = OvertonesFor(frequency, -1);
    fade_left_ = 0;
  } else if (step != phase_step_) {
    // Sounding on at another pitch: the harmonics change over a ramp's time, else the waveform
    // would jump at the join. (A second change within that time lets the oldest set go at once.)
    fading_ = overtones_;
    fading_.phase = phase_;
    overtones_ = OvertonesFor(frequency, fading_.count > 0 ? fading_.table : -1);
    fade_left_ = fading_.count > 0 || overtones_.count > 0 ? ramp_frames_ : 0;
  }
  overtones_.phase = phase_;
  phase_step_ = step;
  pressed_ = true;
}

void ToneVoice::Release() { pressed_ = false; }

float ToneVoice::Sum(const Overtones& overtones) const {
  if (overtones.count == 0) return 0;
  const std::vector<float>& values = tables_[overtones.table].values;
  const double position = overtones.phase * kTableSize;
  const int i = std::min(static_cast<int>(position), kTableSize - 1);
  const auto between = static_cast<float>(position - i);
  return values[i] + between * (values[i + 1] - values[i]);
}

float ToneVoice::NextSample() {
  if (pressed_) {
    ramp_position_ = std::min(ramp_position_ + 1, ramp_frames_);
  } else {
    ramp_position_ = std::max(ramp_position_ - 1, 0);
  }
  const float level = ramp_[ramp_position_];
  if (level == 0) return 0;

  double value = std::sin(2 * std::numbers::pi * phase_);
  if (fade_left_ > 0) {
    const double old_share = static_cast<double>(fade_left_) / ramp_frames_;
    value += old_share * Sum(fading_) + (1 - old_share) * Sum(overtones_);
    fading_.phase += fading_.step;
    if (fading_.phase >= 1) fading_.phase -= 1;
    --fade_left_;
  } else {
    value += Sum(overtones_);
  }
  // The harmonics ride on the fundamental's own phase; a fading set keeps the old pitch's.
  phase_ += phase_step_;
  if (phase_ >= 1) phase_ -= 1;
  overtones_.phase = phase_;
  return kVolume * level * static_cast<float>(value);
}

void ToneVoice::Render(float* out, int frames, int channels) {
  for (int i = 0; i < frames; ++i) {
    if (StaysSilent()) {
      std::fill(out + static_cast<long>(i) * channels, out + static_cast<long>(frames) * channels, 0.0f);
      return;
    }
    const float sample = NextSample();
    for (int c = 0; c < channels; ++c) out[static_cast<long>(i) * channels + c] = sample;
  }
}

}  // namespace veka
