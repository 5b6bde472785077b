#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/tone_rules.h"
#include "platform/sound/tone_synth.h"
#include "platform/sound/tone_timing.h"
#include "support/test_rig.h"

namespace veka {
namespace {

constexpr int kRate = 48000;

// Renders one tick at the frequency through the terminal's and the browser's synthesis and tells
// whether anything could be heard.
bool SynthesisSounds(double frequency) {
  ToneSynth synth(kRate);
  synth.Queue({.id = 1, .frequency = frequency, .units = kUnitsPerTick});
  std::vector<float> samples(kRate / 10);
  synth.Render(samples.data(), static_cast<int>(samples.size()), 1);
  for (float s : samples) {
    if (s != 0) return true;
  }
  return false;
}

// Every machine must agree: what is silence for the user is silence in the tests.
TEST(WhatSounds, EveryMachineAgreesOnWhichFrequenciesAreHeard) {
  struct Case {
    double frequency;
    bool sounds;
  };
  const Case cases[] = {
      {0, false},     {37, true},      {15999, true},   {16000, true},
      {20000, false}, {32766, false},  {32767, false},  {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    testing::TestRig rig;
    rig.app.services.Tone(c.frequency, 1);
    EXPECT_EQ(Sounds(c.frequency), c.sounds) << c.frequency;
    EXPECT_EQ(!rig.vm.tones().back().IsSilence(), c.sounds) << "virtual machine, " << c.frequency;
    EXPECT_EQ(Sounds(c.frequency, kRate), c.sounds) << "at the rate, " << c.frequency;
    EXPECT_EQ(SynthesisSounds(c.frequency), c.sounds) << "synthesis, " << c.frequency;
  }
}

// The sample arithmetic takes every duration a screen can ask for without overflow or an
// undefined conversion (the sanitizer build checks float casts too).
TEST(WhatSounds, EveryDurationBecomesAWholeNumberOfUnits) {
  struct Case {
    double ticks;
    std::int64_t units;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::int64_t longest = static_cast<std::int64_t>(kLongestToneTicks) * kUnitsPerTick;
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0}, {-inf, 0}, {-1, 0},        {0, 0},
      {1e-9, 1},                                     {1, 32},   {2e7, longest}, {1e12, longest},
      {inf, longest},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitsOfTicks(c.ticks), c.units) << c.ticks;
    EXPECT_GE(FramesOfUnits(UnitsOfTicks(c.ticks), kRate), 0) << c.ticks;
  }
}

}  // namespace
}  // namespace veka
