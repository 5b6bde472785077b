/*
 * Tests the services that screens use for line input, time and date, random numbers, presenting
 * the screen and tones. Keys are queued on the virtual machine before the call that reads them,
 * and its clock moves only as waits and polls use up time, so results are repeatable. Most checks
 * compare what a service returns with what the rig's screen or the machine's record shows.
 */
#include "core/services.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::TestRig;

// Runs ReadLine at a given cell inside the rig's Run. The result stays nullopt unless ReadLine
// hands back a line, which is how the F1 test sees a cancelled one.
std::optional<std::string> ReadLineAt(TestRig& rig, int row, int column) {
  std::optional<std::string> line;
  rig.app.services.PlaceCursor(row, column);
  rig.Run([&](App& app) { line = app.services.ReadLine(); });
  return line;
}

TEST(ReadLine, PromptsEchoesAndMovesToTheNextRowOnEnter) {
  TestRig rig;
  rig.vm.Type("abc");
  rig.vm.PressChar(kEnter);
  EXPECT_EQ(ReadLineAt(rig, 5, 10), "abc");
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 10, "? abc"));
  EXPECT_EQ(rig.app.services.CursorRow(), 6);
  EXPECT_EQ(rig.app.services.CursorColumn(), 1);
}

TEST(ReadLine, BackspaceTakesBackTheLastCharacterOnScreenToo) {
  TestRig rig;
  rig.vm.Type("abx");
  rig.vm.PressChar(kBackspace);
  rig.vm.Type("c");
  rig.vm.PressChar(kBackspace);
  rig.vm.PressChar(kBackspace);
  rig.vm.PressChar(kBackspace);  // one more than there is
  rig.vm.Type("z");
  rig.vm.PressChar(kEnter);
  EXPECT_EQ(ReadLineAt(rig, 5, 10), "z");
  // The blanks after z cover cells that held earlier letters, so a backspace has to clear the
  // screen as well as shorten the line.
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 10, "? z   "));
}

// The ignored keys must not end the line either: b, typed after them, still arrives.
TEST(ReadLine, FunctionKeysArrowsAndControlCharactersNeverEnterTheLine) {
  TestRig rig;
  rig.vm.Type("a");
  rig.vm.PressF(2);
  rig.vm.PressF(10);
  rig.vm.PressArrow(kLeftArrow);
  rig.vm.PressChar(kTab);
  rig.vm.PressChar(kEscape);
  rig.vm.PressChar(1);
  rig.vm.Type("b");
  rig.vm.PressChar(kEnter);
  EXPECT_EQ(ReadLineAt(rig, 5, 10), "ab");
}

TEST(ReadLine, TakesAndEchoesTheCharactersOfCodePage437BeyondAscii) {
  TestRig rig;
  rig.vm.Type("caf");
  rig.vm.PressChar(130);  // é
  rig.vm.PressChar(133);  // à, on the code of F1: typed, it is a letter
  rig.vm.PressChar(225);  // ß
  rig.vm.PressChar(kEnter);
  // The line holds one code page byte for each character: 130, 133 and 225 are \x82, \x85 and
  // \xE1.
  EXPECT_EQ(ReadLineAt(rig, 5, 10), "caf\x82\x85\xE1");
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 10, "? caféàß"));
}

TEST(ReadLine, APasteArrivesWholeAndItsEndStaysInsideTheRow) {
  TestRig rig;
  std::string pasted;
  for (int i = 0; i < 300; ++i) pasted.push_back(static_cast<char>('a' + i % 26));
  rig.app.services.PrintAt(5, 80, "|");  // a frame's side
  rig.vm.Paste(pasted + "\r");
  // The caller gets all 300 characters although the row shows only the tail. Columns 12 to 78 give
  // the 67 cells, 79 is the cursor's and 80 the frame's.
  EXPECT_EQ(ReadLineAt(rig, 5, 10), pasted);
  // "? " at 10 and 11, then the line's last 67 characters, the cursor's cell, the frame.
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 10, "? " + pasted.substr(300 - 67) + " |"));
  EXPECT_EQ(rig.screen().CursorRow(), 6);
}

TEST(ReadLine, ShowsTheCursorWhereTheNextCharacterGoesWhileTheLineIsTyped) {
  TestRig rig;
  rig.vm.Type("ab");
  bool shown_at_the_end_of_the_line = false;
  rig.vm.ObserveWaits([&] {
    const TextScreen& shown = rig.vm.presented();
    // Column 14 is 10 plus two for the prompt and two for "ab".
    if (shown.CursorShown() && shown.CursorRow() == 5 && shown.CursorColumn() == 14) {
      shown_at_the_end_of_the_line = true;
    }
  });
  // Enter comes only at tick 10, so ReadLine has to wait with "ab" on screen and the observer gets
  // its look.
  rig.vm.PressAt(10, KeyToken::Char(kEnter));
  EXPECT_EQ(ReadLineAt(rig, 5, 10), "ab");
  EXPECT_TRUE(shown_at_the_end_of_the_line);
  EXPECT_FALSE(rig.screen().CursorShown());
}

TEST(ReadLine, F1CancelsTheLine) {
  TestRig rig;
  rig.vm.Type("half");
  rig.vm.PressF(1);
  EXPECT_EQ(ReadLineAt(rig, 5, 10), std::nullopt);
}

TEST(TimeAndDate, AreTwoDigitFieldsAndRunAcrossMidnight) {
  TestRig rig;
  rig.vm.SetDate(2026, 12, 31);
  rig.vm.SetTimeOfDay(23, 59, 58);
  EXPECT_EQ(rig.app.services.TimeString(), "23:59:58");
  EXPECT_EQ(rig.app.services.DateString(), "12-31-2026");
  rig.app.services.Silence(3 * kTicksPerSecond);
  // The first silence returns as soon as it starts. This second request waits for it to end, and
  // that moves the clock the 3 seconds from 23:59:58 to 00:00:01.
  rig.app.services.Silence(1);
  EXPECT_EQ(rig.app.services.TimeString(), "00:00:01");
  EXPECT_EQ(rig.app.services.DateString(), "01-01-2027");
}

TEST(Random, TheSameSeedGivesTheSameDrawsInRange) {
  Random a(1234);
  Random b(1234);
  Random c(1235);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const double x = a.Next();
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
    EXPECT_EQ(x, b.Next());
    // One difference in 1000 draws is enough; after it c is not drawn again.
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
}

TEST(Random, DrawIsUniformOverItsRange) {
  Random r(7);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) {
    const int d = r.Draw(6);
    // Must stop the test here, since d is used as an index into counts next.
    ASSERT_GE(d, 0);
    ASSERT_LT(d, 6);
    ++counts[d];
  }
  // A fair draw strays from 10000 by about 91 (one standard deviation), so 400 is wide, and the
  // fixed seed makes the outcome the same on each run.
  for (int n : counts) EXPECT_NEAR(n, 10000, 400);
}

TEST(Services, TheMachineSeesTheScreenBeforeEveryWaitOnlyWhenItChanged) {
  TestRig rig;
  rig.app.services.PrintAt(4, 4, "shown");
  (void)rig.app.services.ReadKey();
  EXPECT_TRUE(HasTextAt(rig.vm.presented(), 4, 4, "shown"));
  // Counted after the first poll has shown the text, so a further poll and a silence with nothing
  // new must leave the number alone.
  const int presents = rig.vm.presents();
  (void)rig.app.services.ReadKey();
  rig.app.services.Silence(1);
  EXPECT_EQ(rig.vm.presents(), presents);
}

// Whatever a screen computes, a machine is only ever asked for a duration it can turn into time.
TEST(Services, ToneDurationsAreClampedBeforeAnyMachineSeesThem) {
  struct Case {
    double requested;
    double given;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0}, {-inf, 0}, {-1, 0}, {0, 0}, {1e-9, 1e-9},
      {2e7, 2e7}, {1e12, kLongestToneTicks}, {inf, kLongestToneTicks},
  };
  for (const Case& c : cases) {
    TestRig rig;
    rig.app.services.Tone(1000, c.requested);
    // A request clamped to 0 is still passed on and logged, so each case finds exactly one tone.
    ASSERT_EQ(rig.vm.tones().size(), 1u) << c.requested;
    EXPECT_EQ(rig.vm.tones().back().duration, c.given) << c.requested;
  }
}

// Two runs reseeded from the same count draw differently when their machines' salts differ.
TEST(Services, ReseedsMixTheMachinesSaltIn) {
  auto first_draw = [](std::uint64_t salt) {
    TestRig rig;
    rig.vm.SetRunSalt(salt);
    rig.app.services.Reseed(42);
    return rig.app.services.Random();
  };
  EXPECT_EQ(first_draw(0), Random(42).Next()) << "the virtual machine's own salt changes nothing";
  EXPECT_EQ(first_draw(0x1234), first_draw(0x1234));
  EXPECT_NE(first_draw(0x1234), first_draw(0x4321));
}

}  // namespace
}  // namespace veka
