/*
 * Checks the closing tune by pitch, length and timing, from the tones the virtual machine records.
 */
#include "core/finish_sweep.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::TestRig;

TEST(FinishSweep, RisesInTenChirpsThenFallsInTenTwoPartTonesWhateverThePitch) {
  TestRig rig;
  // A pitch that is not among the sweep's own, so a sweep that followed the setting would show.
  rig.app.settings.Pitch = 700;
  FinishSweep(rig.app);
  EXPECT_EQ(testing::Timeline(rig.vm.tones()),
            "-x5 -x1 "
            "40x1 540x1 1040x1 1540x1 2040x1 2540x1 3040x1 3540x1 4040x1 4540x1 "
            "2000x2 2000x1 1800x2 1800x1 1600x2 1600x1 1400x2 1400x1 1200x2 1200x1 "
            "1000x2 1000x1 800x2 800x1 600x2 600x1 400x2 400x1 200x2 200x1");
  // Silences 5 + 1, ten chirps of 1, and ten pairs of 2 + 1 make 46.
  EXPECT_DOUBLE_EQ(testing::TotalTicks(rig.vm.tones()), 46);
}

TEST(FinishSweep, FollowsTheSoundBeforeItWithoutAGapAndReturnsWhileItsLastToneSounds) {
  TestRig rig;
  rig.app.services.Tone(1000, 3);
  FinishSweep(rig.app);
  const auto& tones = rig.vm.tones();
  for (std::size_t i = 1; i < tones.size(); ++i) {
    EXPECT_DOUBLE_EQ(tones[i].start, tones[i - 1].start + tones[i - 1].duration) << "tone " << i;
  }
  EXPECT_DOUBLE_EQ(rig.vm.sound_end(), 3 + 46);
  // The last tone lasts one tick, so the call returns one tick before the sound ends.
  EXPECT_DOUBLE_EQ(rig.vm.now(), 3 + 45);
}

}  // namespace
}  // namespace veka
