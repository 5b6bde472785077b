/*
 * Tests how symbols become a timed run of tones and silences. A test builds a rig, changes its
 * settings, plays symbols by index and then reads the virtual machine's tone log and clock, which
 * count in ticks. The timing rests on one rule of the tone queue: a request first waits for the
 * sound before it to end, then starts its own and returns. The last test checks the table that the
 * indexes point into.
 */
#include "core/keyer.h"

#include <gtest/gtest.h>

#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::Timeline;
using testing::TestRig;

TEST(ToneQueue, BackToBackRequestsKeepTheCallerWaitingForTheToneBefore) {
  TestRig rig;
  const double start = rig.vm.now();
  rig.app.services.Tone(1000, 1);
  EXPECT_DOUBLE_EQ(rig.vm.now(), start);  // the first tone starts and returns at once
  rig.app.services.Tone(1000, 1);
  EXPECT_DOUBLE_EQ(rig.vm.now(), start + 1);  // the second waits about a tick
  EXPECT_DOUBLE_EQ(rig.vm.sound_end(), start + 2);
}

TEST(ToneQueue, DurationZeroEndsTheSoundingToneAtOnce) {
  TestRig rig;
  rig.app.services.Tone(1000, 10);
  (void)rig.app.services.ReadKey();  // an empty poll lets a little time pass
  const double cut_at = rig.vm.now();
  rig.app.services.CutSound();
  EXPECT_DOUBLE_EQ(rig.vm.now(), cut_at);
  ASSERT_GE(rig.vm.tones().size(), 2u);
  // The tone began at clock 0, so its logged length equals the time of the cut.
  EXPECT_NEAR(rig.vm.tones()[0].duration, cut_at, 1e-9);
  rig.app.services.Tone(800, 1);  // the next tone does not wait for the rest of the cut one
  EXPECT_DOUBLE_EQ(rig.vm.tones().back().start, cut_at);
}

// One row of the timeline test: a symbol index, the four lengths in ticks and the expected log. In
// the log "1000x3" is 1000 Hz for 3 ticks and "-x1" is a silence of 1 tick.
struct KeyerCase {
  const char* name;
  int symbol;
  double dit, dah, space, pause;
  const char* timeline;
};

class KeyerTimeline : public ::testing::TestWithParam<KeyerCase> {};

TEST_P(KeyerTimeline, PlaysElementsSpacesAndTheSymbolGap) {
  const KeyerCase& c = GetParam();
  TestRig rig;
  Settings& s = rig.app.settings;
  s.DitLength = c.dit;
  s.DahLength = c.dah;
  s.SpaceLength = c.space;
  s.PauseLength = c.pause;
  PlaySymbol(rig.app, c.symbol);
  EXPECT_EQ(Timeline(rig.vm.tones()), c.timeline);
}

// Each element is followed by a space, and the symbol ends with the pause and one more tick.
// ChangedLengths plays dah 5, space 3, dit 2, space 3, pause 4, then 1. In PauseZero the pause of
// 0 cuts the space just as it starts, so both are logged with length 0.
INSTANTIATE_TEST_SUITE_P(
    Symbols, KeyerTimeline,
    ::testing::Values(
        KeyerCase{"A", 1, 1, 3, 1, 3, "1000x1 -x1 1000x3 -x1 -x3 -x1"},
        KeyerCase{"Zero", 27, 1, 3, 1, 3,
                  "1000x3 -x1 1000x3 -x1 1000x3 -x1 1000x3 -x1 1000x3 -x1 -x3 -x1"},
        KeyerCase{"Error", 41, 1, 3, 1, 3,
                  "1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 1000x1 -x1 "
                  "1000x1 -x1 -x3 -x1"},
        KeyerCase{"ChangedLengths", 14, 2, 5, 3, 4, "1000x5 -x3 1000x2 -x3 -x4 -x1"},
        KeyerCase{"PauseZero", 5, 1, 3, 1, 0, "1000x1 -x0 -x0 -x1"},
        KeyerCase{"Blank", 46, 1, 3, 1, 3, ""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Keyer, PauseZeroCutsTheLastSpaceSoOnlyTheOneTickSilenceFollows) {
  TestRig rig;
  rig.app.settings.PauseLength = 0;
  PlaySymbol(rig.app, 5);  // E
  PlaySymbol(rig.app, 5);
  const auto sounding = rig.vm.SoundingTones();
  ASSERT_EQ(sounding.size(), 2u);
  // The gap is 1 tick, not space 1 + pause 0 + 1 = 2, because the zero pause ends the space at
  // once.
  EXPECT_DOUBLE_EQ(sounding[1].start - (sounding[0].start + sounding[0].duration), 1);
}

TEST(Keyer, GapBetweenSymbolsIsSpacePlusPausePlusOneEvenWithABlankBetween) {
  TestRig rig;
  rig.app.settings.DisplayCharacters = WordFlag::No();
  SendSymbol(rig.app, 20);  // T
  SendSymbol(rig.app, kBlankSymbol);
  SendSymbol(rig.app, 20);
  const auto sounding = rig.vm.SoundingTones();
  ASSERT_EQ(sounding.size(), 2u);
  EXPECT_DOUBLE_EQ(sounding[1].start - (sounding[0].start + sounding[0].duration), 1 + 3 + 1);
}

TEST(Keyer, ReturnsWhenThePauseHasEndedAndTheLastTickBegins) {
  TestRig rig;
  PlaySymbol(rig.app, 5);  // E: 1 tone, 1 space, 3 pause, then the 1-tick silence starts
  EXPECT_DOUBLE_EQ(rig.vm.now(), 5);
  EXPECT_DOUBLE_EQ(rig.vm.sound_end(), 6);
}

TEST(Keyer, ASettingChangedBetweenSymbolsIsHeardFromTheNextElement) {
  TestRig rig;
  PlaySymbol(rig.app, 5);
  rig.app.settings.Pitch = 600;
  rig.app.settings.DitLength = 2;
  PlaySymbol(rig.app, 5);
  // The log without its silences, so index 1 is the second E.
  const auto sounding = rig.vm.SoundingTones();
  ASSERT_EQ(sounding.size(), 2u);
  EXPECT_EQ(sounding[0].frequency, 1000);
  EXPECT_EQ(sounding[1].frequency, 600);
  EXPECT_EQ(sounding[1].duration, 2);
}

TEST(SymbolTable, HoldsFortySixSymbolsInTheirIndexRanges) {
  EXPECT_EQ(SymbolName(1), "A");
  EXPECT_EQ(SymbolName(26), "Z");
  for (int d = 0; d <= 9; ++d) EXPECT_EQ(SymbolName(kFirstDigit + d), std::to_string(d));
  EXPECT_EQ(SymbolName(41), "ERROR");
  EXPECT_EQ(SymbolCode(41), "........");
  EXPECT_EQ(SymbolName(45), "(BT)");
  EXPECT_EQ(SymbolName(kBlankSymbol), " ");
  EXPECT_EQ(SymbolCode(kBlankSymbol), " ");
  EXPECT_EQ(SymbolIndexOfChar('q'), 17);
  EXPECT_EQ(SymbolIndexOfChar('/'), 40);
  // Index 0 means the character has no symbol; real symbols start at 1.
  EXPECT_EQ(SymbolIndexOfChar('!'), 0);
}

}  // namespace
}  // namespace veka
