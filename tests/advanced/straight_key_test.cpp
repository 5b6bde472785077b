#include "advanced/straight_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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

// Every tone that sounds is 1000 Hz for one tick and starts a whole number of ticks after the
// screen's first: the key is sampled on one grid of ticks, across the waits for it too.
void ExpectWholeTicksAt1000Hz(const TestRig& rig) {
  const auto& tones = rig.vm.tones();
  ASSERT_FALSE(tones.empty());
  const double grid = tones.front().start;
  for (const LoggedTone& t : tones) {
    if (t.IsSilence()) continue;
    EXPECT_EQ(t.frequency, 1000);
    EXPECT_DOUBLE_EQ(t.duration, 1);
    EXPECT_NEAR(t.start - grid, std::round(t.start - grid), 1e-9) << "off the tick grid at " << t.start;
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

// On a machine that can wait for the shift state, the screen waits while the key is up instead of
// looking every tick; what it then sounds is, tone for tone, what looking every tick sounds.
TEST(StraightKey, WaitingForTheKeySoundsWhatLookingEveryTickSoundsAndLooksFarLessOften) {
  struct Change {
    double at;
    std::uint16_t state;
  };
  const std::vector<Change> changes = {{10.5, kAltBit}, {30.25, 0}, {31.9, kAltBit}, {32.1, 0},
                                       {100.0, kCtrlBit}, {101.0, 0}, {500.75, kAltBit}, {503.0, 0}};
  const auto run = [&](bool looks_only) {
    auto rig = std::make_unique<TestRig>();
    if (looks_only) rig->vm.LookAtShiftStateOnly();
    for (const Change& c : changes) rig->vm.SetShiftStateAt(c.at, c.state);
    rig->vm.PressFAt(520, 1);
    rig->Run(StraightKey);
    return rig;
  };
  const auto looking = run(true);
  const auto waiting = run(false);
  const std::vector<LoggedTone> looked = looking->vm.SoundingTones();
  const std::vector<LoggedTone> waited = waiting->vm.SoundingTones();
  ASSERT_EQ(waited.size(), looked.size());
  for (std::size_t i = 0; i < looked.size(); ++i) {
    EXPECT_NEAR(waited[i].start, looked[i].start, 1e-9) << "tone " << i;
    EXPECT_DOUBLE_EQ(waited[i].duration, looked[i].duration) << "tone " << i;
  }
  ExpectWholeTicksAt1000Hz(*waiting);
  EXPECT_GE(looking->vm.shift_reads(), 520) << "looking every tick";
  EXPECT_LE(waiting->vm.shift_reads(), 200) << "the key up for minutes in all was looked at every tick";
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
