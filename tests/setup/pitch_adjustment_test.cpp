/*
 * Feeds keys to the pitch screen and checks the two settings, the numbers shown and the sample
 * tones. RunUntilIdle is used where the screen is expected to stay open, Run where F1 must make it
 * return. Pitch and step are kept in the settings, so a test can start from a chosen value by
 * setting them before the run.
 */
#include "setup/pitch_adjustment.h"

#include <gtest/gtest.h>

#include <string>

#include "core/machine.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::TestRig;
using testing::TextAt;

constexpr int kPitchRow = 15;
constexpr int kStepRow = 16;

TEST(PitchAdjustment, ShowsItsTextsAndTheStartUpValuesRightAligned) {
  TestRig rig;
  ASSERT_TRUE(rig.RunUntilIdle(PitchAdjustment));
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(s, 7, 30, "Adjust Pitch"));
  EXPECT_TRUE(HasTextAt(s, 10, 30, "Enter R To Raise Pitch"));
  EXPECT_TRUE(HasTextAt(s, 11, 30, "      L To Lower Pitch"));
  EXPECT_TRUE(HasTextAt(s, 12, 30, "      I To Increase Step Size"));
  EXPECT_TRUE(HasTextAt(s, 13, 30, "      D To Decrease Step Size"));
  // The label, blanks to column 77, and the value in columns 65 to 69 over them.
  EXPECT_TRUE(HasTextAt(s, kPitchRow, 30, "Current Pitch Level (37-32767)      1000        "));
  EXPECT_TRUE(HasTextAt(s, kStepRow, 30, "Current Step Size   (1-100)           10        "));
  // Values are right-aligned in five cells, room enough for the largest pitch, 32767.
  EXPECT_TRUE(HasTextAt(s, kPitchRow, 65, " 1000"));
  EXPECT_TRUE(HasTextAt(s, kStepRow, 65, "   10"));
  EXPECT_TRUE(HasTextAt(s, kPitchRow, 80, "║"));
  EXPECT_TRUE(HasTextAt(s, 22, 24, "Hit The F1 Key To Return To Menu"));
  EXPECT_TRUE(rig.vm.tones().empty());
}

TEST(PitchAdjustment, KeysChangePitchAndStepAndWrapAtBothEnds) {
  struct Case {
    double pitch;
    int step;
    const char* keys;
    double new_pitch;
    int new_step;
    const char* shown_pitch;
    const char* shown_step;
  };
  // Both limits are themselves allowed: 32757 + 10 gives 32767 and 47 - 10 gives 37. Beyond them
  // the value jumps to the other end: 40 - 10 is 30, below 37, and becomes 32767. The step wraps
  // the same way between 1 and 100. In "IR" the raise already uses the new step, 1000 + 11.
  const Case cases[] = {
      {1000, 10, "R", 1010, 10, " 1010", "   10"},
      {1000, 10, "r", 1010, 10, " 1010", "   10"},
      {1000, 10, "L", 990, 10, "  990", "   10"},
      {1000, 10, "l", 990, 10, "  990", "   10"},
      {1000, 10, "Ii", 1000, 12, " 1000", "   12"},
      {1000, 10, "Dd", 1000, 8, " 1000", "    8"},
      {1000, 10, "IR", 1011, 11, " 1011", "   11"},
      // Below the lowest pitch it goes to the top, which is the silence frequency.
      {40, 10, "L", 32767, 10, "32767", "   10"},
      {37, 1, "L", 32767, 1, "32767", "    1"},
      // Above the top it goes to the lowest pitch; the overshoot is dropped.
      {32767, 10, "R", 37, 10, "   37", "   10"},
      {32767, 1, "R", 37, 1, "   37", "    1"},
      {32760, 10, "R", 37, 10, "   37", "   10"},
      {32757, 10, "R", 32767, 10, "32767", "   10"},
      {47, 10, "L", 37, 10, "   37", "   10"},
      {1000, 1, "D", 1000, 100, " 1000", "  100"},
      {1000, 100, "I", 1000, 1, " 1000", "    1"},
      {1000, 10, "x9?", 1000, 10, " 1000", "   10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + " step " + std::to_string(c.step) + " keys " + c.keys);
    TestRig rig;
    // Set before the screen starts, so that its first drawing and first step work from these
    // values.
    rig.app.settings.Pitch = c.pitch;
    rig.app.settings.PitchStep = c.step;
    rig.vm.Type(c.keys);
    ASSERT_TRUE(rig.RunUntilIdle(PitchAdjustment));
    EXPECT_EQ(rig.app.settings.Pitch, c.new_pitch);
    EXPECT_EQ(rig.app.settings.PitchStep, c.new_step);
    // All five cells are compared, so digits left from a longer number would show: going from
    // 32767 to 37 must blank three of them.
    EXPECT_EQ(TextAt(rig.screen(), kPitchRow, 65, 5), c.shown_pitch);
    EXPECT_EQ(TextAt(rig.screen(), kStepRow, 65, 5), c.shown_step);
  }
}

TEST(PitchAdjustment, OnlyRaisingAndLoweringPlayATwoTickToneAtTheNewPitch) {
  TestRig rig;
  // The ignored x sits among the working keys, and the arrow and F2 follow at the end; none of
  // them may add a tone.
  rig.vm.Type("RIiDdxrLl");
  rig.vm.PressArrow(kUpArrow);
  rig.vm.PressF(2);
  ASSERT_TRUE(rig.RunUntilIdle(PitchAdjustment));
  // R: 1010; I, i: step 12; D, d: step 10; r: 1020; L: 1010; l: 1000.
  EXPECT_EQ(testing::Timeline(rig.vm.tones()), "1010x2 1020x2 1010x2 1000x2");
}

TEST(PitchAdjustment, TheSampleAtTheTopOfTheRangeIsTheSilenceTone) {
  TestRig rig;
  // 40 less the start-up step of 10 is 30, below the range, so the pitch becomes 32767.
  rig.app.settings.Pitch = 40;
  rig.vm.Type("L");
  ASSERT_TRUE(rig.RunUntilIdle(PitchAdjustment));
  ASSERT_EQ(rig.vm.tones().size(), 1u);
  EXPECT_EQ(rig.vm.tones()[0].frequency, kSilence);
  EXPECT_EQ(rig.vm.tones()[0].duration, 2);
  // The sample is still logged with its two ticks, but it does not count as a sounding tone.
  EXPECT_TRUE(rig.vm.SoundingTones().empty());
}

TEST(PitchAdjustment, F1CutsTheSampleToneAndReturns) {
  TestRig rig;
  rig.vm.Type("R");
  rig.vm.PressF(1);
  rig.vm.Type("R");  // would raise the pitch again had the screen stayed
  // Run, not RunUntilIdle, because the screen itself has to return. The second R then remains
  // unread and the pitch stays at 1010.
  rig.Run(PitchAdjustment);
  EXPECT_TRUE(rig.vm.KeysLeft());
  EXPECT_EQ(rig.app.settings.Pitch, 1010);
  const auto& tones = rig.vm.tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].frequency, 1010);
  EXPECT_LT(tones[0].duration, 2);  // F1 came at once, while the sample still sounded
  // The zero-length silence follows the sample and ends it early.
  EXPECT_EQ(tones[1].frequency, kSilence);
  EXPECT_EQ(tones[1].duration, 0);
}

}  // namespace
}  // namespace veka
