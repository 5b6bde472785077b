/*
 * Runs the call sign drill on simulated rigs and checks what is sent, what the screen shows and
 * when F1 stops it. Seeded runs repeat exactly, so several tests run the drill once as a
 * reference, read a tick or a cell from it, then replay the same seed with a key pressed at that
 * tick. The logged tones are decoded back into text, which lets sound and grid be compared. A
 * replay must set up the same seed and tables as its reference, or the ticks no longer fit.
 */
#include "ham/call_sign_drill.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/finish_sweep.h"
#include "drill_test_support.h"

namespace veka {
namespace {

using ham_testing::CellText;
using ham_testing::DecodeSent;
using ham_testing::SeededRig;
using ham_testing::StartOfCharacter;
using testing::HasTextAt;
using testing::TestRig;
using testing::Timeline;

// Items count from 0 and fill five cells to a row. Item 7 stands at row 6 + 7 / 5 = 7, column 18 +
// 10 * 2 = 38, and the last, item 24, at row 10, column 58.
constexpr int kCellWidth = 10;
int CellRow(int item) { return 6 + item / 5; }
int CellColumn(int item) { return 18 + 10 * (item % 5); }

// Blanks at the end are cut off, so a cell that was not filled reads as an empty string.
std::string Cell(const TextScreen& screen, int item) {
  return CellText(screen, CellRow(item), CellColumn(item), kCellWidth);
}

TEST(CallSignDrill, SendsTwentyFiveCallSignsIntoTheGridAsTheyAreHeard) {
  const std::regex call_sign(
      "(WA|WB|WC|W|N|AC|K|VE|HK|G|CO|I|EA|DL|SP|JA|F|YU|OZ|XE)[0-9][A-Z]{2,3}");
  // Collected over all five seeds, since one run need not draw every length. A prefix of one or
  // two letters, a digit and two or three letters give 4 to 6 characters.
  std::set<std::size_t> lengths;
  for (int seed : {1, 2, 3, 4, 5}) {
    auto rig = SeededRig(seed);
    ASSERT_TRUE(rig->RunUntilIdle(CallSignDrill));
    const TextScreen& s = rig->screen();
    // Decoding stops at the first tone that is not at 1000, so the closing sweep adds no item to
    // the 25.
    const std::vector<std::string> heard = DecodeSent(rig->vm.tones(), 1000);
    ASSERT_EQ(heard.size(), 25u) << "seed " << seed;
    for (int item = 0; item < 25; ++item) {
      const std::string shown = Cell(s, item);
      EXPECT_TRUE(std::regex_match(shown, call_sign)) << shown << "\n" << testing::ScreenDump(s);
      EXPECT_EQ(shown, heard[static_cast<std::size_t>(item)]) << "item " << item;
      lengths.insert(shown.size());
    }
    EXPECT_TRUE(testing::RowsBlank(s, 2, 5, 2, 79));
    EXPECT_TRUE(testing::RowsBlank(s, 11, 19, 2, 79));
    EXPECT_TRUE(testing::RowsBlank(s, 6, 10, 2, 17));
  }
  EXPECT_EQ(lengths, (std::set<std::size_t>{4, 5, 6}));
}

TEST(CallSignDrill, AnnouncesTheDrillAndPausesBeforeTheFirstCallSign) {
  auto rig = SeededRig(7);
  ASSERT_TRUE(rig->RunUntilIdle(CallSignDrill));
  const auto& tones = rig->vm.tones();
  EXPECT_EQ(Timeline({tones.begin(), tones.begin() + 2}), "-x30 -x1");
  // The two opening silences last 30 + 1 ticks, which puts the first element at tick 31.
  EXPECT_EQ(tones[2].start, 31);
  // Screens are logged in step with the tones, so the first one was taken as the 30 tick silence
  // began.
  const TextScreen& during_pause = rig->vm.tone_screens().front();
  EXPECT_TRUE(HasTextAt(during_pause, 20, 27, "25 Call Signs Will Be Sent"));
  EXPECT_TRUE(HasTextAt(during_pause, 22, 24, "Hit The F1 Key To Return To Menu"));
  EXPECT_TRUE(HasTextAt(during_pause, 1, 1, "╔"));
  EXPECT_TRUE(testing::RowsBlank(during_pause, 2, 19, 2, 79));
}

TEST(CallSignDrill, TwoExtraSymbolGapsFollowEveryCallSignTheLastOneToo) {
  auto rig = SeededRig(8);
  ASSERT_TRUE(rig->RunUntilIdle(CallSignDrill));
  const auto& tones = rig->vm.tones();
  std::vector<std::size_t> ends;  // index after the last element of every call sign
  std::size_t first_sweep = 0;
  double gap = 0;
  // Starts behind the two opening silences, which would otherwise count as a gap between call
  // signs.
  for (std::size_t i = 2; i < tones.size(); ++i) {
    if (tones[i].IsSilence()) {
      gap += tones[i].duration;
      continue;
    }
    if (tones[i].frequency != 1000) {
      first_sweep = i;
      break;
    }
    // Silence inside a call sign adds up to 5 ticks at most, so more than that separates two call
    // signs. The index kept is that of the next call sign's first element, and the entries just
    // before it are the gap.
    if (gap > 5) ends.push_back(i);
    gap = 0;
  }
  // 25 call signs have 24 gaps between them; the silence after the last one runs into the sweep
  // and is checked below.
  ASSERT_EQ(ends.size(), 24u);
  for (std::size_t at : ends) {
    // These seven silences add up to 1 + 3 + 1 + 3 + 1 + 3 + 1 = 13 ticks.
    EXPECT_EQ(Timeline({tones.begin() + static_cast<long>(at) - 7,
                        tones.begin() + static_cast<long>(at)}),
              "-x1 -x3 -x1 -x3 -x1 -x3 -x1");
  }
  // Stays 0 when no sweep tone was found, and stepping back nine entries from there would leave
  // the log.
  ASSERT_GT(first_sweep, 9u);
  EXPECT_EQ(Timeline({tones.begin() + static_cast<long>(first_sweep) - 9,
                      tones.begin() + static_cast<long>(first_sweep)}),
            "-x1 -x3 -x1 -x3 -x1 -x3 -x1 -x5 -x1");
}

TEST(CallSignDrill, FinishesWithTheLineTheSweepAndWaitsForF1Alone) {
  auto rig = SeededRig(9);
  ASSERT_TRUE(rig->RunUntilIdle(CallSignDrill));
  const double end = rig->vm.sound_end();
  EXPECT_TRUE(
      HasTextAt(rig->screen(), 20, 2, std::string(35, ' ') + "Finished" + std::string(35, ' ')));
  EXPECT_TRUE(HasTextAt(rig->screen(), 20, 80, "║"));

  // The sweep played alone on a second rig gives the expected tones, and its length tells where
  // the end of the drill's log has to be cut.
  TestRig sweep;
  FinishSweep(sweep.app);
  const std::vector<testing::LoggedTone> ours =
      testing::TonesFrom(rig->vm, rig->vm.tones().size() - sweep.vm.tones().size());
  EXPECT_EQ(Timeline(ours), Timeline(sweep.vm.tones()));

  // The same seed ends its sound at the same tick, so `end` from the first run can time these
  // keys. If x, Enter, Escape or F2 ended the wait, the clock would stop short of end + 40.
  auto again = SeededRig(9);
  again->vm.PressAt(end + 5, KeyToken::Char('x'));
  again->vm.PressAt(end + 10, KeyToken::Char(kEnter));
  again->vm.PressAt(end + 15, KeyToken::Char(kEscape));
  again->vm.PressAt(end + 20, KeyToken::FunctionKey(2));
  again->vm.PressFAt(end + 40, 1);
  again->Run(CallSignDrill);
  EXPECT_GE(again->vm.now(), end + 40);
  EXPECT_FALSE(again->vm.KeysLeft());
}

TEST(CallSignDrill, WithoutDisplayedCharactersTheGridStaysEmpty) {
  auto rig = SeededRig(10);
  rig->app.settings.DisplayCharacters = WordFlag::No();
  ASSERT_TRUE(rig->RunUntilIdle(CallSignDrill));
  EXPECT_EQ(DecodeSent(rig->vm.tones(), 1000).size(), 25u);
  // Looks at the screen of each tone, because a character shown briefly and then erased would not
  // be found on the final screen.
  for (const TextScreen& shown : rig->vm.tone_screens()) {
    ASSERT_TRUE(testing::RowsBlank(shown, 2, 19, 2, 79));
  }
  EXPECT_TRUE(testing::RowsBlank(rig->screen(), 2, 19, 2, 79));
  EXPECT_TRUE(HasTextAt(rig->screen(), 20, 37, "Finished"));
}

// F1 is looked at before each character of the prefix and after each call sign.
TEST(CallSignDrill, F1TakesEffectBeforeTheNextPrefixCharacterOrAfterTheCallSign) {
  constexpr int kItem = 7;
  struct Case {
    const char* pressed_during;
    int characters_shown;  // the character of the call sign that sounds when F1 is pressed
    bool whole_call_sign;  // what the cell shows when the drill has stopped
  };
  // With "J" sounding, the check before "A" still lies ahead and the cell stays at "J". Once "A"
  // sounds, the next check comes after the whole call sign.
  const Case cases[] = {
      {"the first prefix letter", 1, false},
      {"the second prefix letter", 2, true},
      {"the digit", 3, true},
      {"the first suffix letter", 4, true},
  };
  auto reference = SeededRig(11);
  // A single two-letter prefix fixes which character is prefix, digit or suffix, whatever the seed
  // draws. The replays below need the same table.
  reference->app.tables.CallSignPrefixes = {"JA"};
  ASSERT_TRUE(reference->RunUntilIdle(CallSignDrill));
  const std::string whole = Cell(reference->screen(), kItem);
  ASSERT_EQ(whole.substr(0, 2), "JA");
  for (const Case& c : cases) {
    const double tick = StartOfCharacter(*reference, CellRow(kItem), CellColumn(kItem), kCellWidth,
                                         c.characters_shown) +
                        0.5;
    auto rig = SeededRig(11);
    rig->app.tables.CallSignPrefixes = {"JA"};
    rig->vm.PressFAt(tick, 1);
    rig->Run(CallSignDrill);
    const TextScreen& s = rig->screen();
    EXPECT_EQ(Cell(s, kItem), c.whole_call_sign ? whole : "J") << c.pressed_during;
    EXPECT_EQ(Cell(s, kItem + 1), "") << c.pressed_during;
    EXPECT_TRUE(HasTextAt(s, 20, 27, "25 Call Signs Will Be Sent")) << c.pressed_during;
    // Nothing sounds after the check that saw F1.
    EXPECT_LE(rig->vm.sound_end(), rig->vm.now() + 1) << c.pressed_during;
  }
}

TEST(CallSignDrill, F1InTheGapAfterACallSignStopsBeforeTheNextOne) {
  auto reference = SeededRig(12);
  ASSERT_TRUE(reference->RunUntilIdle(CallSignDrill));
  // The last element of call sign 3 ends 13 ticks before call sign 4 starts.
  const double next = StartOfCharacter(*reference, CellRow(3), CellColumn(3), kCellWidth, 1);
  auto rig = SeededRig(12);
  // The gap begins at next - 13, so this press falls 5 ticks into it, after call sign 3 has ended.
  rig->vm.PressFAt(next - 8, 1);
  rig->Run(CallSignDrill);
  EXPECT_EQ(Cell(rig->screen(), 2), Cell(reference->screen(), 2));
  EXPECT_EQ(Cell(rig->screen(), 3), "");
  EXPECT_EQ(DecodeSent(rig->vm.tones(), 1000).size(), 3u);
}

TEST(CallSignDrill, F1DuringTheLastCallSignLeavesWithoutFinishedOrSweep) {
  auto reference = SeededRig(13);
  ASSERT_TRUE(reference->RunUntilIdle(CallSignDrill));
  const std::string last = Cell(reference->screen(), 24);
  // The cell reaches its full length when the last character starts; half a tick later that
  // character is still sounding.
  const double tick = StartOfCharacter(*reference, CellRow(24), CellColumn(24), kCellWidth,
                                       static_cast<int>(last.size())) +
                      0.5;
  auto rig = SeededRig(13);
  rig->vm.PressFAt(tick, 1);
  rig->Run(CallSignDrill);
  EXPECT_EQ(Cell(rig->screen(), 24), last);
  // "Finished" is written across this row, so the announcement still standing shows that the
  // ending was skipped.
  EXPECT_TRUE(HasTextAt(rig->screen(), 20, 27, "25 Call Signs Will Be Sent"));
  for (const testing::LoggedTone& t : rig->vm.SoundingTones()) EXPECT_EQ(t.frequency, 1000);
}

}  // namespace
}  // namespace veka
