/*
 * Checks what the receiver draws by running it on a simulated machine and comparing the screen
 * with expected text. Keys are queued on the rig first; SitAtReceiver then sets the end tick and
 * runs the receiver until it idles, so the screen is read after those keys took effect. Tests of a
 * single drawing routine call it directly on the rig's app. Row builds whole expected lines, while
 * HasTextAt checks one piece at a row and column, both counted from 1. The settings and unplug
 * tests must look while the receiver is running, so they install an observer or switch on
 * snapshots before the run.
 */
#include "receiver/receiver_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receiver/receiver.h"
#include "receiver_test_support.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::RowsBlank;
using testing::RowText;
using testing::TestRig;

// An 80-column row built from pieces placed at their columns, in UTF-8 as a person reads it.
class Row {
 public:
  Row() : cells_(kScreenColumns, " ") {}
  // Writes one character per cell from a 1-based column on, replacing what an earlier call put
  // there. The piece must end within the row, since the cell index is not checked. Returning the
  // row lets calls be chained.
  Row& At(int column, const std::string& utf8) {
    int c = column;
    for (std::size_t i = 0; i < utf8.size();) {
      std::size_t len = 1;
      const auto lead = static_cast<unsigned char>(utf8[i]);
      // The lead byte gives the length of a UTF-8 character, so a cell holds a whole character and
      // not a byte. "∞∞∞∞Θ" is 3+3+3+3+2 = 14 bytes but takes five cells; placed at column 75 it
      // fills 75 to 79.
      if (lead >= 0xF0) {
        len = 4;
      } else if (lead >= 0xE0) {
        len = 3;
      } else if (lead >= 0xC0) {
        len = 2;
      }
      cells_[static_cast<std::size_t>(c - 1)] = utf8.substr(i, len);
      i += len;
      ++c;
    }
    return *this;
  }
  std::string Text() const {
    std::string text;
    for (const std::string& cell : cells_) text += cell;
    return text;
  }

 private:
  std::vector<std::string> cells_;
};

std::string Times(int n, const std::string& utf8) {
  std::string text;
  for (int i = 0; i < n; ++i) text += utf8;
  return text;
}

const std::string kBlock = "█";
const std::string kHalf = "▀";

// Looks at the receiver as it waits in the idle state after the given keys.
void SitAtReceiver(TestRig& rig, double until_tick = 3) {
  rig.vm.EndRunsAt(until_tick);
  // A failed ASSERT here returns from this helper alone; the calling test carries on with its own
  // checks.
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { Receiver(app); }));
}

TEST(ReceiverPanel, OnEntryEveryPartStandsInItsPlace) {
  TestRig rig;
  SitAtReceiver(rig);
  const TextScreen& screen = rig.screen();
  // Screen rows 5 to 15, top to bottom. The cabinet spans columns 10 to 70: a corner block, 59
  // half blocks and another corner, 61 cells in all. The dial's frame spans columns 25 to 55, with
  // its first tick at column 27.
  const std::vector<std::string> expected = {
      Row().At(10, kBlock + Times(59, kHalf) + kBlock).Text(),
      Row().At(10, kBlock).At(12, "QQ0Z MERIDOTUNE").At(62, kBlock + Times(5, kHalf) + kBlock)
          .At(70, kBlock).Text(),
      Row().At(10, kBlock).At(62, kBlock + "  _  " + kBlock).At(70, kBlock).Text(),
      Row().At(10, kBlock).At(25, kBlock + Times(29, kHalf) + kBlock).At(62, Times(7, kHalf))
          .At(70, kBlock).Text(),
      Row().At(10, kBlock).At(25, kBlock + " " + Times(14, "║ ") + kBlock).At(70, kBlock).Text(),
      Row().At(10, kBlock).At(25, kBlock + Times(14, "═") + "╩" + Times(14, "═") + kBlock)
          .At(70, kBlock).Text(),
      Row().At(10, kBlock).At(25, Times(31, kHalf)).At(70, kBlock).Text(),
      Row().At(10, kBlock).At(70, kBlock).At(75, "∞∞∞∞Θ").Text(),
      Row().At(10, kBlock).At(20, "O").At(30, "     AUDIO MODE     ").At(61, "O").At(70, kBlock)
          .At(75, "Φ").Text(),
      Row().At(10, kBlock).At(70, kBlock + "∞∞∞∞Φ").Text(),
      Row().At(10, Times(61, kHalf)).Text(),
  };
  for (int row = 5; row <= 15; ++row) {
    EXPECT_EQ(RowText(screen, row), expected[static_cast<std::size_t>(row - 5)]) << "row " << row;
  }
  // The blank areas are checked too, so stray output outside the cabinet fails the test: the
  // visual window's place above, the gap before the legend and the rows below it. Rows 17 to 21
  // hold the legend, which has its own test.
  EXPECT_TRUE(RowsBlank(screen, 1, 4));
  EXPECT_TRUE(RowsBlank(screen, 16, 16));
  EXPECT_TRUE(RowsBlank(screen, 22, 25));
}

TEST(ReceiverPanel, IdleLegendStarsEveryKeyAndExplainsTheStar) {
  TestRig rig;
  SitAtReceiver(rig);
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 17, 18, "*F1  Pull The Plug"));
  EXPECT_TRUE(HasTextAt(screen, 18, 18, "*F2  Noise Limiter"));
  EXPECT_TRUE(HasTextAt(screen, 19, 18, "*F3  Visual Mode"));
  EXPECT_TRUE(HasTextAt(screen, 17, 43, "*F4  Audio Mode"));
  EXPECT_TRUE(HasTextAt(screen, 18, 43, "*F5  To Tune"));
  EXPECT_TRUE(HasTextAt(screen, 19, 43, "*F6  To Scan"));
  EXPECT_TRUE(HasTextAt(screen, 21, 19, "* Indicates The Function Key May Be Used"));
  EXPECT_TRUE(RowsBlank(screen, 20, 20));
}

TEST(ReceiverPanel, ReceptionLegendTakesTheStarsOffTheKeysThatDoNothingThen) {
  TestRig rig;
  // The idle legend goes first so that its stars are on the screen. On a blank screen " F2" would
  // match even if the reception legend failed to overwrite a star with a blank.
  ShowIdleLegend(rig.app);
  ShowReceptionLegend(rig.app);
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 17, 18, "*F1  Pull The Plug"));
  EXPECT_TRUE(HasTextAt(screen, 18, 18, " F2  Noise Limiter"));
  EXPECT_TRUE(HasTextAt(screen, 19, 18, " F3  Visual Mode"));
  EXPECT_TRUE(HasTextAt(screen, 17, 43, " F4  Audio Mode"));
  EXPECT_TRUE(HasTextAt(screen, 18, 43, "*F5  To Tune"));
  EXPECT_TRUE(HasTextAt(screen, 19, 43, "*F6  To Scan"));
  EXPECT_TRUE(HasTextAt(screen, 21, 19, "* Indicates The Function Key May Be Used"));
}

TEST(ReceiverPanel, NeedleLeansStandsOrRestsAndLeavesTheCursorWhereItWas) {
  struct Case {
    int position;
    const char* shown;
  };
  // Positions 1 to 3 lean left, stand and lean right. The remaining values, including 0 and the
  // out-of-range 7, must give the resting needle.
  const Case cases[] = {{1, "\\  "}, {2, " │ "}, {3, "  /"}, {4, " _ "}, {0, " _ "}, {7, " _ "}};
  for (const Case& c : cases) {
    TestRig rig;
    // A spot far from the needle's cells at row 7, column 64, so a cursor left behind by the
    // drawing would show up in the checks below.
    rig.app.services.PlaceCursor(3, 27);
    ShowNeedle(rig.app, c.position);
    EXPECT_TRUE(HasTextAt(rig.screen(), 7, 64, c.shown)) << "position " << c.position;
    EXPECT_EQ(rig.app.services.CursorRow(), 3);
    EXPECT_EQ(rig.app.services.CursorColumn(), 27);
  }
}

TEST(ReceiverPanel, DialTicksMoveOneColumnBetweenThePhases) {
  TestRig rig;
  // Phase 2 puts ticks at columns 28, 30 and so on to 54, phase 1 at 27, 29 and so on to 53.
  // Drawing one over the other also proves that the old ticks are erased, as each expected string
  // covers all 28 columns.
  ShowDial(rig.app, 2);
  EXPECT_TRUE(HasTextAt(rig.screen(), 9, 27, Times(14, " ║")));
  ShowDial(rig.app, 1);
  EXPECT_TRUE(HasTextAt(rig.screen(), 9, 27, Times(14, "║ ")));
}

TEST(ReceiverPanel, F3OpensTheVisualWindowAsABoxAboveTheCabinet) {
  TestRig rig;
  rig.vm.PressF(3);
  SitAtReceiver(rig);
  const TextScreen& screen = rig.screen();
  EXPECT_EQ(RowText(screen, 1), Row().At(10, kBlock + Times(59, kHalf) + kBlock).Text());
  const std::string side_row = Row().At(10, kBlock).At(70, kBlock).Text();
  EXPECT_EQ(RowText(screen, 2), side_row);
  EXPECT_EQ(RowText(screen, 3), side_row);
  // The window's lower edge has an extra block in the middle: 10 is the left corner, 11 to 39 are
  // half blocks, and the block falls on column 40.
  EXPECT_EQ(RowText(screen, 4),
            Row().At(10, kBlock + Times(29, kHalf) + kBlock + Times(29, kHalf) + kBlock).Text());
  EXPECT_TRUE(HasTextAt(screen, 13, 30, "     VISUAL MODE    "));
  EXPECT_TRUE(HasTextAt(screen, 13, 20, "O"));
  EXPECT_TRUE(HasTextAt(screen, 13, 61, "O"));
  // The echo starts in the window's lower row.
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 11);
}

TEST(ReceiverPanel, F3ThenF4ClosesTheWindowAndShowsAudioModeAgain) {
  TestRig rig;
  rig.vm.PressF(3);
  rig.vm.PressF(4);
  SitAtReceiver(rig);
  EXPECT_TRUE(RowsBlank(rig.screen(), 1, 4));
  EXPECT_TRUE(HasTextAt(rig.screen(), 13, 30, "     AUDIO MODE     "));
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 10, kBlock + Times(59, kHalf) + kBlock));
}

TEST(ReceiverPanel, F3InVisualModeChangesNothingButTheLimiterIndicator) {
  TestRig rig;
  rig.vm.PressF(3);
  SitAtReceiver(rig);
  const std::string once = testing::ScreenDump(rig.screen());

  // A second rig run to the same end tick differs from the first in the extra key press alone, so
  // the two whole-screen dumps can be compared directly.
  TestRig twice;
  twice.vm.PressF(3);
  twice.vm.PressF(3);
  SitAtReceiver(twice);
  EXPECT_EQ(testing::ScreenDump(twice.screen()), once);
}

TEST(ReceiverPanel, VisualAndAudioModeSetTheEchoSettingsWhileInside) {
  struct Case {
    const char* keys;
    int visual_mode;
    const char* display;
  };
  // The settings are looked at while the receiver runs: the next key is F1.
  const Case cases[] = {{"", 0, "No"}, {"3", 1, "Yes"}, {"34", 0, "No"}, {"343", 1, "Yes"}};
  for (const Case& c : cases) {
    TestRig rig;
    for (const char* k = c.keys; *k != '\0'; ++k) rig.vm.PressF(*k - '0');
    // Starts at a value no case expects, so the test fails if the observer never gets past its
    // early return.
    int seen_mode = -1;
    std::string seen_display;
    // The settings have to be sampled during the run, because leaving the receiver restores the
    // user's values. Waits with keys still queued are skipped; after that each wait overwrites the
    // sample, so the last one counts.
    rig.vm.ObserveWaits([&] {
      if (rig.vm.KeysLeft()) return;
      seen_mode = rig.app.settings.VisualMode;
      seen_display = rig.app.settings.DisplayCharacters.Text();
    });
    SitAtReceiver(rig);
    EXPECT_EQ(seen_mode, c.visual_mode) << "keys " << c.keys;
    EXPECT_EQ(seen_display, c.display) << "keys " << c.keys;
  }
}

// The plug's way out, frame by frame: what the screen shows as each pause of the animation
// begins, and at the end.
TEST(ReceiverPanel, F1PullsThePlugOutDownTheCordAndIntoTheCabinet) {
  TestRig rig;
  rig.vm.PressF(1);
  // Must be switched on before the run. The snapshots share their index with the tone log, which
  // is how a pause found in the log leads to its screen.
  rig.vm.SnapshotScreensAtTones(true);
  std::size_t first_pause = 0;
  // F1 makes the receiver return by itself, so no end tick is set here.
  rig.Run([&](App& app) { Receiver(app); });
  const auto& tones = rig.vm.tones();
  // The animation's pauses: 5 ticks of silence and then 1, eleven times over.
  std::vector<std::size_t> pauses;
  for (std::size_t i = 0; i + 1 < tones.size(); ++i) {
    if (tones[i].IsSilence() && tones[i].duration == 5 && tones[i + 1].IsSilence() &&
        tones[i + 1].duration == 1) {
      // Keeps the index of the 5-tick silence, the first tone of the pair, where the snapshot
      // shows the frame just drawn.
      pauses.push_back(i);
    }
  }
  ASSERT_EQ(pauses.size(), 11u);
  first_pause = pauses.front();
  // The last pair fills the final two entries of the log, so its first tone sits at size minus 2.
  ASSERT_EQ(pauses.back(), tones.size() - 2) << "the animation ends the receiver's sound";

  struct Frame {
    int pause;  // 1..11
    int row;
    int column;
    const char* shown;
  };
  // The plug's tip eats the cord from right to left: in row 12 it stands at column 78 at pause 2,
  // 77 at pause 3 and 75 at pause 4. It then drops through row 13 to row 14 and runs left again,
  // until at pause 11 the cord is gone and the cabinet's side at column 70 is still whole. A pause
  // may have several entries, one for each place checked.
  const Frame frames[] = {
      {1, 12, 75, "∞∞∞∞Θ"}, {2, 12, 75, "∞∞∞╞Θ"}, {3, 12, 75, "∞∞╞ Θ"},  {4, 12, 75, "╨   Θ"},
      {5, 12, 75, "╨   Θ"}, {5, 13, 75, "Φ"},     {6, 12, 75, "    Θ"},  {6, 13, 75, "╨"},
      {7, 13, 75, " "},     {7, 14, 71, "∞∞∞∞╨"}, {8, 14, 71, "∞∞∞∞╞"}, {9, 14, 71, "∞∞∞╞   "},
      {10, 14, 71, "∞∞╞    "}, {11, 14, 71, "       "}, {11, 14, 70, "█"},
  };
  for (const Frame& f : frames) {
    const std::size_t tone = pauses[static_cast<std::size_t>(f.pause - 1)];
    EXPECT_TRUE(HasTextAt(rig.vm.tone_screens()[tone], f.row, f.column, f.shown))
        << "at pause " << f.pause;
  }
  // Sound must come before the animation, so the pauses found are not simply the start of the log.
  EXPECT_GT(first_pause, 0u);
  EXPECT_TRUE(RowsBlank(rig.screen(), 1, 25));
}

}  // namespace
}  // namespace veka
