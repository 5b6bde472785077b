#include "ham/note_pad.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/tone_rules.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::RowsBlank;
using testing::TestRig;

const char* const kBlock = "▓";

struct Spot {
  int row;
  int column;
};

// The block is the only dark shade on the pad; where it stands is where the next key goes.
std::vector<Spot> BlocksOn(const TextScreen& screen) {
  std::vector<Spot> found;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (screen.At(row, column).ch == 178) found.push_back({row, column});
    }
  }
  return found;
}

struct PadRig : TestRig {
  void Enters(int n) {
    for (int i = 0; i < n; ++i) vm.PressChar(kEnter);
  }
  // Runs the pad to F1 after the keys given so far; the screen as shown when F1 was read.
  TextScreen Leave() {
    vm.PressF(1);
    Run(NotePad);
    EXPECT_FALSE(vm.KeysLeft());
    return vm.presented();
  }
};

::testing::AssertionResult BlockAt(const TextScreen& screen, int row, int column) {
  const std::vector<Spot> blocks = BlocksOn(screen);
  if (blocks.size() == 1 && blocks[0].row == row && blocks[0].column == column) {
    return ::testing::AssertionSuccess();
  }
  auto failure = ::testing::AssertionFailure()
                 << "expected the block alone at row " << row << ", column " << column << "; found";
  for (const Spot& b : blocks) failure << " (" << b.row << ", " << b.column << ")";
  return failure << "\n" << testing::ScreenDump(screen);
}

TEST(NotePad, StartsEmptyWithItsLinesTheClockAndTheBlockTopLeft) {
  PadRig rig;
  rig.vm.SetTimeOfDay(9, 5, 7);
  rig.vm.SetDate(2027, 3, 4);
  // The pad shows the clock whatever the main menu is told to show.
  rig.app.settings.ShowTime = LetterFlag::No();
  rig.app.settings.ShowDate = LetterFlag::No();
  rig.app.settings.ClockWorking = LetterFlag::No();
  rig.app.services.PrintAt(5, 5, "left over from the menu");
  const TextScreen shown = rig.Leave();
  EXPECT_TRUE(HasTextAt(shown, 21, 29, "Use Screen As Note Pad"));
  EXPECT_TRUE(HasTextAt(shown, 22, 18, "F1 To Return To Menu  F2 To Clear The Screen"));
  EXPECT_TRUE(HasTextAt(shown, 21, 10, "09:05:07"));
  EXPECT_TRUE(HasTextAt(shown, 21, 67, "03-04-2027"));
  EXPECT_TRUE(BlockAt(shown, 1, 1));
  EXPECT_TRUE(RowsBlank(shown, 1, 20, 2, 80));
  EXPECT_TRUE(RowsBlank(shown, 23, 25));
  // Leaving takes the block away with it.
  EXPECT_TRUE(BlocksOn(rig.screen()).empty());
}

TEST(NotePad, TypedTextStandsWhereTheBlockWasAndTheBlockMovesOn) {
  PadRig rig;
  rig.vm.Type("CQ DE QQ0Z");
  const TextScreen shown = rig.Leave();
  EXPECT_TRUE(HasTextAt(shown, 1, 1, "CQ DE QQ0Z" + std::string(kBlock)));
  EXPECT_TRUE(BlockAt(shown, 1, 11));
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "CQ DE QQ0Z "));
}

TEST(NotePad, KeysMoveThePositionAsTheyShould) {
  struct Case {
    const char* what;
    std::function<void(PadRig&)> keys;
    Spot block;
    std::vector<std::pair<Spot, std::string>> texts;
  };
  const Case cases[] = {
      {"Backspace at row 1, column 1 does nothing",
       [](PadRig& r) { r.vm.PressChar(kBackspace); },
       {1, 1},
       {}},
      {"Backspace erases the character before the block",
       [](PadRig& r) {
         r.vm.Type("ABC");
         r.vm.PressChar(kBackspace);
         r.vm.PressChar(kBackspace);
         r.vm.Type("Z");
       },
       {1, 3},
       {{{1, 1}, "AZ"}}},
      {"Backspace at column 1 of row 5 goes to column 80 of row 4",
       [](PadRig& r) {
         r.Enters(4);
         r.vm.PressChar(kBackspace);
         r.vm.Type("Z");
       },
       {5, 1},
       {{{4, 80}, "Z"}}},
      {"Enter goes to column 1 of the next row",
       [](PadRig& r) {
         r.vm.Type("73");
         r.vm.PressChar(kEnter);
         r.vm.Type("88");
       },
       {2, 3},
       {{{1, 1}, "73 "}, {{2, 1}, "88"}}},
      {"a character typed at row 20, column 80 continues at row 1, column 1",
       [](PadRig& r) {
         r.Enters(19);
         r.vm.Type(std::string(80, 'x'));
       },
       {1, 1},
       {{{20, 1}, std::string(80, 'x')}}},
      {"Enter on row 20 continues at row 1, column 1 and writes over the notes",
       [](PadRig& r) {
         r.vm.Type("old");
         r.Enters(20);
         r.vm.Type("N");
       },
       // The block stands on the o's neighbour and wipes it as it moves on.
       {1, 2},
       {{{1, 1}, "N"}, {{1, 3}, "d"}}},
      {"arrow keys do not move the block",
       [](PadRig& r) {
         r.vm.Type("A");
         for (unsigned char a : {kUpArrow, kDownArrow, kLeftArrow, kRightArrow, kHomeKey}) {
           r.vm.PressArrow(a);
         }
         r.vm.Type("B");
       },
       {1, 3},
       {{{1, 1}, "AB"}}},
      {"F3 to F10 write nothing",
       [](PadRig& r) {
         r.vm.Type("A");
         for (int f = 3; f <= 10; ++f) r.vm.PressF(f);
         r.vm.Type("B");
       },
       {1, 3},
       {{{1, 1}, "AB"}}},
      {"characters beyond ASCII are written, à too although it shares its code with F1",
       [](PadRig& r) {
         r.vm.PressChar(130);  // é
         r.vm.PressChar(133);  // à
         r.vm.PressChar(156);  // £
         r.vm.PressChar(225);  // ß
       },
       {1, 5},
       {{{1, 1}, "éà£ß"}}},
      {"Tab goes on to the next stop of eight columns",
       [](PadRig& r) {
         r.vm.PressChar(kTab);
         r.vm.Type("K");
         r.vm.PressChar(kTab);
       },
       {1, 17},
       {{{1, 9}, "K"}}},
      {"Tab in the last stop of a row goes to the next row",
       [](PadRig& r) {
         r.vm.Type(std::string(75, '-'));
         r.vm.PressChar(kTab);
       },
       {2, 1},
       {{{1, 76}, "     "}}},
      {"control characters and Escape show as the PC's symbols for them",
       [](PadRig& r) {
         r.vm.PressChar(1);
         r.vm.PressChar(kEscape);
         r.vm.PressChar(7);
       },
       {1, 4},
       {{{1, 1}, "☺←•"}}},
  };
  for (const Case& c : cases) {
    PadRig rig;
    c.keys(rig);
    const TextScreen shown = rig.Leave();
    EXPECT_TRUE(BlockAt(shown, c.block.row, c.block.column)) << c.what;
    for (const auto& [at, text] : c.texts) {
      EXPECT_TRUE(HasTextAt(shown, at.row, at.column, text)) << c.what;
    }
    EXPECT_TRUE(HasTextAt(shown, 21, 29, "Use Screen As Note Pad")) << c.what;
    EXPECT_TRUE(HasTextAt(shown, 22, 18, "F1 To Return To Menu")) << c.what;
  }
}

TEST(NotePad, F2WipesTheNotesAndStartsAgainAtTheTop) {
  PadRig rig;
  rig.vm.Type("QTH PITTSBURGH");
  rig.Enters(3);
  rig.vm.Type("NAME AL");
  rig.vm.PressF(2);
  const TextScreen shown = rig.Leave();
  EXPECT_TRUE(BlockAt(shown, 1, 1));
  EXPECT_TRUE(RowsBlank(shown, 1, 20, 2, 80));
  EXPECT_TRUE(HasTextAt(shown, 21, 29, "Use Screen As Note Pad"));
  EXPECT_TRUE(HasTextAt(shown, 22, 18, "F1 To Return To Menu  F2 To Clear The Screen"));
  EXPECT_TRUE(HasTextAt(shown, 21, 10, "10:00:00"));
}

TEST(NotePad, F1LeavesAtOnceAndLeavesTheFollowingKeys) {
  PadRig rig;
  rig.vm.Type("AB");
  rig.vm.PressF(1);
  rig.vm.Type("CD");
  rig.Run(NotePad);
  EXPECT_TRUE(rig.vm.KeysLeft());
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "AB  "));
}

// What the pad showed each time it waited.
struct View {
  double tick;
  std::string time;
  std::string date;
  std::vector<Spot> blocks;
  unsigned char letter;  // at row 1, column 1
};

// Runs the pad until F1 at `leave_at`, looking at the screen it shows at every wait.
std::vector<View> WatchPad(PadRig& rig, double leave_at) {
  std::vector<View> views;
  rig.vm.ObserveWaits([&] {
    const TextScreen& s = rig.vm.presented();
    views.push_back({rig.vm.now(), testing::TextAt(s, 21, 10, 8), testing::TextAt(s, 21, 67, 10),
                     BlocksOn(s), s.At(1, 1).ch});
  });
  rig.vm.PressFAt(leave_at, 1);
  rig.Run(NotePad);
  rig.vm.ObserveWaits(nullptr);
  return views;
}

TEST(NotePad, TheClockRunsWhileNoKeyIsPressed) {
  PadRig rig;
  rig.vm.SetTimeOfDay(23, 59, 55);
  rig.vm.SetDate(2026, 12, 31);
  std::vector<std::string> times;
  std::set<std::string> dates;
  for (const View& v : WatchPad(rig, 11 * 18.2 + 1)) {
    if (v.time.empty() || v.time == "        ") continue;  // before the first drawing
    if (times.empty() || times.back() != v.time) times.push_back(v.time);
    dates.insert(v.date);
  }
  const std::vector<std::string> expected = {"23:59:55", "23:59:56", "23:59:57", "23:59:58",
                                             "23:59:59", "00:00:00", "00:00:01", "00:00:02",
                                             "00:00:03", "00:00:04", "00:00:05", "00:00:06"};
  EXPECT_EQ(times, expected);
  EXPECT_EQ(dates, (std::set<std::string>{"12-31-2026", "01-01-2027"}));
}

TEST(NotePad, TheBlockBlinksAtASteadyRateWithoutSpinning) {
  PadRig rig;
  const double watched = 150;
  std::vector<double> changes;
  std::optional<bool> shown;
  for (const View& v : WatchPad(rig, watched)) {
    if (v.time == "        ") continue;
    const bool now_shown = !v.blocks.empty();
    if (!shown) {
      EXPECT_TRUE(now_shown) << "the block shows from the start";
    }
    // F1 at the end takes the block away at once; that is no blink.
    if (shown && *shown != now_shown && v.tick < watched) changes.push_back(v.tick);
    shown = now_shown;
  }
  ASSERT_GE(changes.size(), 10u);
  const double phase = changes[1] - changes[0];
  // About half a second each way: steady enough to see, slow enough to read past.
  EXPECT_GT(phase, 0.4 * 18.2);
  EXPECT_LT(phase, 0.6 * 18.2);
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_NEAR(changes[i] - changes[i - 1], phase, 1e-6) << "change " << i;
  }
  // Paced passes: one poll a phase, not the thousands a spinning loop would make.
  EXPECT_LE(rig.vm.polls(), watched / phase + 2);
}

TEST(NotePad, AKeyShowsTheBlockAtOnceInItsNewPlace) {
  PadRig rig;
  rig.vm.PressAt(13, KeyToken::Char('A'));  // while the block is hidden
  bool hidden_before = false;
  int seen_after = 0;
  for (const View& v : WatchPad(rig, 30)) {
    if (v.tick >= 9 && v.tick < 13) hidden_before = hidden_before || v.blocks.empty();
    // The screen the program waits on once the A is written, which a steady blink would hide.
    if (v.tick >= 13 && v.tick < 18 && v.letter == 'A') {
      ++seen_after;
      ASSERT_EQ(v.blocks.size(), 1u) << "tick " << v.tick;
      EXPECT_EQ(v.blocks[0].row, 1);
      EXPECT_EQ(v.blocks[0].column, 2);
    }
  }
  EXPECT_TRUE(hidden_before);
  EXPECT_GE(seen_after, 1);
}

// The blink keeps step with the clock's half seconds, yet a key just before one does not see its
// block vanish at once: it stays in sight a quarter of a second at least, and at most the rest of
// the half it runs on into.
TEST(NotePad, AfterAKeyTheBlockStaysInSightForAQuarterSecondAtLeast) {
  const double half = kTicksPerSecond / 2;
  for (const double key_at : {9.0, 9.2, 13.0, 17.9, 18.3, 26.0}) {
    SCOPED_TRACE(key_at);
    PadRig rig;
    rig.vm.PressAt(key_at, KeyToken::Char('A'));
    double hidden_at = -1;
    for (const View& v : WatchPad(rig, 60)) {
      if (v.tick >= key_at && v.letter == 'A' && v.blocks.empty() && hidden_at < 0) {
        hidden_at = v.tick;
      }
    }
    ASSERT_GE(hidden_at, 0);
    EXPECT_GE(hidden_at - key_at, 0.24 * kTicksPerSecond);
    EXPECT_LE(hidden_at - key_at, 1.5 * half + 1);
  }
}

TEST(NotePad, WaitsForKeysAsLongAsTheUserLikes) {
  PadRig rig;
  rig.vm.Type("QRS PSE");
  rig.vm.EndRunsAt(10 * 60 * 18.2);
  ASSERT_TRUE(rig.RunUntilIdle(NotePad));
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "QRS PSE"));
  EXPECT_TRUE(HasTextAt(rig.screen(), 21, 10, "10:10:00"));
}

}  // namespace
}  // namespace veka
