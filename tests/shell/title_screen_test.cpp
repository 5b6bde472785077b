/*
 * Plays the whole title animation on a virtual machine and checks its sound and pictures against
 * each other. The tone log serves as the timeline: a screen snapshot is kept for each tone or
 * silence, so a position in the log names a moment of the animation. The index sums below
 * therefore depend on the exact tone sequence that the first test pins down; a tone added or
 * removed shifts them all.
 */
#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::LoggedTone;
using testing::TestRig;

// The box characters take several bytes each, so std::string's count-and-char constructor cannot
// repeat them.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kBoxTop = "╔" + Repeat("═", 30) + "╗";
const std::string kBoxBottom = "╚" + Repeat("═", 30) + "╝";
// 8 + 13 + 9 fills the same 30 columns as the plain top, and puts the V in column 34, where
// `kName` is drawn.
const std::string kMergedTop = "╔" + Repeat("═", 8) + "V═══E═══K═══A" + Repeat("═", 9) + "╗";
const std::string kName = "V   E   K   A";

struct TitleRun {
  TestRig rig;
  // Snapshots must be on before the run, and the key must already be queued, or the closing wait
  // for a key would not end.
  TitleRun() {
    rig.vm.SnapshotScreensAtTones(true);
    rig.vm.Type(" ");
    rig.Run(TitleScreen);
  }
  const std::vector<LoggedTone>& tones() const { return rig.vm.tones(); }
  const TextScreen& ScreenAtTone(std::size_t i) const { return rig.vm.tone_screens().at(i); }
};

TEST(TitleScreen, PlaysItsToneSequenceForAboutNineSeconds) {
  TitleRun run;
  // Each item is frequency x ticks, with - for silence. The opening takes 52 ticks, the nine
  // falling steps 8 * 10 + 15 = 95 and the close 15, which gives the 162 checked below.
  std::string expected = "-x35 -x1 2600x1 2200x1 1800x1 1400x1 1000x1 -x10 -x1";
  for (int step = 1; step <= 9; ++step) {
    const int hz = 5000 - 500 * step;
    const int ticks = step == 9 ? 2 : 1;
    for (int beep = 0; beep < 5; ++beep) {
      expected += " " + std::to_string(hz) + "x" + std::to_string(ticks) + " -x1";
    }
  }
  expected += " -x10 -x1 2000x3 -x1";
  EXPECT_EQ(testing::Timeline(run.tones()), expected);
  EXPECT_DOUBLE_EQ(testing::TotalTicks(run.tones()), 162);
}

TEST(TitleScreen, StartsWithTheNameAboveTheEmptyBox) {
  TitleRun run;
  const TextScreen& first = run.ScreenAtTone(0);
  EXPECT_TRUE(HasTextAt(first, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(first, 5, 25, "         V   E   K   A"));
  EXPECT_TRUE(HasTextAt(first, 6, 25, kBoxTop));
  for (int row = 7; row <= 18; ++row) EXPECT_TRUE(HasTextAt(first, row, 25, "║" + std::string(30, ' ') + "║"));
  EXPECT_TRUE(HasTextAt(first, 19, 25, kBoxBottom));
}

TEST(TitleScreen, TheBoxTopSlidesDownOneRowPerTone) {
  TitleRun run;
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    // Entries 0 and 1 are silences, so step 1 is entry 2, with the top in row 7 and row 6 cleared.
    const TextScreen& screen = run.ScreenAtTone(static_cast<std::size_t>(1 + step));
    EXPECT_TRUE(HasTextAt(screen, step + 6, 25, kBoxTop));
    EXPECT_TRUE(testing::RowsBlank(screen, 6, step + 5, 25, 56));
  }
}

TEST(TitleScreen, TheNameFallsMergesIntoTheBoxTopAndComesToRestInside) {
  TitleRun run;
  const std::size_t first_fall_tone = 9;  // after 2 silences, 5 slides and the 2-part pause
  for (int step = 1; step <= 9; ++step) {
    SCOPED_TRACE(step);
    // A step logs five beeps and five silences, so step 6 starts at entry 9 + 50 = 59.
    const TextScreen& screen = run.ScreenAtTone(first_fall_tone + 10 * static_cast<std::size_t>(step - 1));
    // The name is in row step + 5; at step 6 that is row 11, the box top's own row, so the two
    // share it.
    if (step == 6) {
      EXPECT_TRUE(HasTextAt(screen, 11, 25, kMergedTop));
      EXPECT_TRUE(testing::RowsBlank(screen, 10, 10, 34, 46));
    } else {
      EXPECT_TRUE(HasTextAt(screen, step + 5, 34, kName));
      EXPECT_TRUE(HasTextAt(screen, 11, 25, kBoxTop));
      // At step 7 the row above the name is the box top, which must be whole again and not blank.
      if (step != 7) {
        EXPECT_TRUE(testing::RowsBlank(screen, step + 4, step + 4, 34, 46));
      }
    }
  }
  // The program's own screen is cleared when the title ends, while the presented one still holds
  // the last picture.
  const TextScreen& last = run.rig.vm.presented();
  EXPECT_TRUE(HasTextAt(last, 14, 34, kName));
  EXPECT_TRUE(HasTextAt(last, 13, 48, "tm"));
  EXPECT_TRUE(HasTextAt(last, 21, 28, "PRESS ANY KEY TO CONTINUE"));
  EXPECT_TRUE(testing::RowsBlank(last, 5, 10, 25, 56));
}

TEST(TitleScreen, TmAppearsBeforeTheLastToneAndThePromptAfterIt) {
  TitleRun run;
  // The log ends with a 1-tick silence, so the tone is the entry before it.
  const std::size_t last_tone = run.tones().size() - 2;  // the 2000 Hz tone
  EXPECT_EQ(run.tones()[last_tone].frequency, 2000);
  EXPECT_TRUE(HasTextAt(run.ScreenAtTone(last_tone), 13, 48, "tm"));
  EXPECT_FALSE(HasTextAt(run.ScreenAtTone(last_tone + 1), 21, 28, "PRESS"));
}

TEST(TitleScreen, AKeyPressedDuringTheAnimationEndsTheWaitWithoutShorteningIt) {
  TestRig rig;
  // Tick 20 lies inside the opening 35-tick silence, long before the prompt.
  rig.vm.PressAt(20, KeyToken::Extended(kDownArrow));
  rig.Run(TitleScreen);
  EXPECT_NEAR(rig.vm.now(), 161, 0.05);  // the last 1-tick silence still sounds
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, 25));
}

TEST(TitleScreen, FindsOutWhetherTheClockRuns) {
  {
    TestRig rig;
    rig.vm.PressF(5);
    rig.Run(TitleScreen);
    EXPECT_EQ(rig.app.settings.ClockWorking, LetterFlag::Yes());
  }
  {
    TestRig rig;
    // The clock has to stop before the run, as the title screen tests it while running.
    rig.vm.StopClock();
    rig.vm.PressF(5);
    rig.Run(TitleScreen);
    EXPECT_EQ(rig.app.settings.ClockWorking, LetterFlag::No());
  }
}

}  // namespace
}  // namespace veka
