#include "advanced/straight_key.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/machine.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::LoggedTone;
using testing::TestRig;

struct KeyDown {
  double from;
  double to;
};

// The runs of unbroken tone in the log.
std::vector<KeyDown> ToneRuns(const std::vector<LoggedTone>& tones) {
  std::vector<KeyDown> runs;
  for (const LoggedTone& t : tones) {
    if (t.IsSilence() || t.duration <= 0) continue;
    if (!runs.empty() && runs.back().to == t.start) {
      runs.back().to = t.start + t.duration;
    } else {
      runs.push_back({t.start, t.start + t.duration});
    }
  }
  return runs;
}

void ExpectWholeTicksAt1000Hz(const TestRig& rig) {
  const auto& tones = rig.vm.tones();
  for (std::size_t i = 0; i < tones.size(); ++i) {
    const LoggedTone& t = tones[i];
    EXPECT_DOUBLE_EQ(t.duration, 1);
    if (i > 0) {
      EXPECT_DOUBLE_EQ(t.start, tones[i - 1].start + 1) << "one tick after another";
    }
    if (!t.IsSilence()) {
      EXPECT_EQ(t.frequency, 1000);
    }
  }
}

// The tone follows the key one to two ticks late: the key is sampled once a tick, and the tone
// starts after the tick in which it was seen.
void ExpectFollows(const KeyDown& tone, const KeyDown& key) {
  EXPECT_GE(tone.from, key.from + 1);
  EXPECT_LE(tone.from, key.from + 2);
  EXPECT_GE(tone.to, key.to + 1);
  EXPECT_LE(tone.to, key.to + 2);
}

TEST(StraightKey, DrawsItsScreenAndWatchesTheShiftStateOnlyWhileItRuns) {
  TestRig rig;
  ASSERT_TRUE(rig.RunUntilIdle(StraightKey));
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(screen, 3, 30, "Simulate Straight Key"));
  EXPECT_TRUE(HasTextAt(screen, 10, 2,
                        " Use The ALT Key To Send, NOTE:Other Keys Will Also Work - Some Toggle ON/OFF"));
  EXPECT_TRUE(HasTextAt(screen, 22, 24, "Hit The F1 Key To Return To Menu"));
  EXPECT_TRUE(testing::RowsBlank(screen, 24, 25));
  // Left by an unwinding error as much as by F1.
  EXPECT_FALSE(rig.vm.shift_watch_active());
}

TEST(StraightKey, HoldingAltSoundsAnUnbrokenToneInWholeTicksOneToTwoTicksLate) {
  TestRig rig;
  rig.app.settings.Pitch = 600;
  rig.vm.SetShiftStateAt(10.5, kAltBit);
  rig.vm.SetShiftStateAt(30.25, 0);
  rig.vm.SetShiftStateAt(40, kLeftShiftBit | kCtrlBit);
  rig.vm.SetShiftStateAt(43, 0);
  rig.vm.PressFAt(60, 1);
  rig.Run(StraightKey);
  ExpectWholeTicksAt1000Hz(rig);
  const std::vector<KeyDown> runs = ToneRuns(rig.vm.tones());
  ASSERT_EQ(runs.size(), 2u);
  ExpectFollows(runs[0], {10.5, 30.25});
  ExpectFollows(runs[1], {40, 43});
  EXPECT_FALSE(rig.vm.shift_watch_active());
}

TEST(StraightKey, ALockSwitchedOnSoundsUntilItIsSwitchedBackAndTheStartStateIsTheRest) {
  struct Case {
    const char* name;
    std::uint16_t at_start;
    std::uint16_t switched;
  };
  const Case cases[] = {
      {"caps lock switched on", 0, kCapsLockBit},
      {"caps lock on at the start, switched off", kCapsLockBit, 0},
      {"num lock on at the start, insert switched on too", kNumLockBit, kNumLockBit | kInsertBit},
  };
  for (const Case& c : cases) {
    TestRig rig;
    rig.vm.SetShiftStateAt(0, c.at_start);
    rig.vm.SetShiftStateAt(10.5, c.switched);
    rig.vm.SetShiftStateAt(20.5, c.at_start);
    rig.vm.PressFAt(40, 1);
    rig.Run(StraightKey);
    ExpectWholeTicksAt1000Hz(rig);
    const std::vector<KeyDown> runs = ToneRuns(rig.vm.tones());
    ASSERT_EQ(runs.size(), 1u) << c.name;
    ExpectFollows(runs[0], {10.5, 20.5});
  }
}

TEST(StraightKey, LetterKeysNeitherSoundNorShowAndF1EndsAtTheNextTick) {
  TestRig rig;
  rig.vm.PressAt(5, KeyToken::Char('e'));
  rig.vm.PressAt(6, KeyToken::Char('T'));
  rig.vm.PressAt(7, KeyToken::FunctionKey(2));
  rig.vm.PressFAt(20.5, 1);
  rig.Run(StraightKey);
  EXPECT_TRUE(rig.vm.SoundingTones().empty());
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 4, 9, 2, 79));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 11, 21, 2, 79));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 24, 25));
  EXPECT_LE(rig.vm.now(), 22.5);
  EXPECT_GE(rig.vm.now(), 20.5);
}

TEST(StraightKey, WithoutAShiftStateSourceRow24SaysSoAndF1StillLeaves) {
  TestRig rig;
  const std::string why =
      "No key state here: run it on the Linux console, in a kitty-protocol terminal or under X11 please";
  rig.vm.SetShiftUnavailable(why);
  rig.vm.PressFAt(10, 1);
  rig.Run(StraightKey);
  EXPECT_TRUE(HasTextAt(rig.screen(), 24, 1, why.substr(0, 79)));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 24, 24, 80, 80));
  EXPECT_TRUE(HasTextAt(rig.screen(), 22, 24, "Hit The F1 Key To Return To Menu"));
  EXPECT_TRUE(rig.vm.SoundingTones().empty());
  EXPECT_FALSE(rig.vm.shift_watch_active());
}

}  // namespace
}  // namespace veka
