/*
 * Checks the random code test through its tone log, echo and closing estimate, after testing the
 * two calculations it rests on: speed and elapsed time. Sent symbols are decoded from the tones
 * and compared with the screen, so sound and echo check each other. Timed runs must end with an
 * estimate, a sweep and a wait for F1, while runs stopped early or without a clock must show
 * neither estimate nor sweep. Every run queues an F1, since nothing else ends the exercise.
 */
#include "advanced/random_code_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/symbol_table.h"
#include "sent_symbols.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::LoggedTone;
using testing::SentSymbols;
using testing::SymbolEndTimes;
using testing::TestRig;

constexpr double kTicksPerMinute = 60 * kTicksPerSecond;
// Whole seconds the virtual time of day has moved on at a tick (the day starts on a second).
int SecondsAt(double tick) { return static_cast<int>(std::floor(tick / kTicksPerSecond)); }

// The exercise prints from wherever the cursor stands, so the screen is cleared first to start the
// echo in the top corner. The lambda supplies the symbol range, as Run passes nothing but the App.
void RunTest(TestRig& rig, int symbol_range) {
  rig.app.services.ClearScreen();
  rig.Run([symbol_range](App& app) { RandomCodeTest(app, symbol_range); });
}

std::string SweepTimeline(const std::vector<LoggedTone>& tones) {
  // The ending is 32 log entries: 2 silences, 10 rising chirps and 20 falling tones. A shorter log
  // gives an empty string, which fails the comparison instead of reading before the start.
  if (tones.size() < 32) return "";
  return testing::Timeline(std::vector<LoggedTone>(tones.end() - 32, tones.end()));
}

const char kSweep[] =
    "-x5 -x1 40x1 540x1 1040x1 1540x1 2040x1 2540x1 3040x1 3540x1 4040x1 4540x1 "
    "2000x2 2000x1 1800x2 1800x1 1600x2 1600x1 1400x2 1400x1 1200x2 1200x1 "
    "1000x2 1000x1 800x2 800x1 600x2 600x1 400x2 400x1 200x2 200x1";

// What the echo of these symbols looks like, printed from the top corner of a clear screen.
TextScreen EchoOf(const std::vector<int>& symbols) {
  // Printing through the same screen class makes the expected text wrap at the right edge just as
  // the real echo does, so no line lengths are worked out here.
  TextScreen echo;
  echo.ClearScreen();
  for (int s : symbols) echo.PrintText(SymbolName(s), false);
  return echo;
}

void ExpectEchoMatches(const TextScreen& screen, const std::vector<int>& symbols, int last_row) {
  const TextScreen echo = EchoOf(symbols);
  for (int row = 1; row <= last_row; ++row) {
    EXPECT_EQ(screen.Text(row), echo.Text(row)) << "row " << row;
  }
}

// The result is units / 5 / minutes. Over 5 minutes, 262 units give 10.48 and round to 10, while
// 263 give 10.52 and round to 11; 15 units in 2 minutes give exactly 1.5 and round up to 2.
TEST(SpeedEstimate, CountsFiveUnitsAWordAndRoundsHalvesUp) {
  struct Case {
    int units;
    int minutes;
    int words_per_minute;
  };
  const Case cases[] = {
      {250, 5, 10}, {262, 5, 10}, {263, 5, 11}, {12, 5, 0}, {13, 5, 1},
      {0, 1, 0},    {2, 1, 0},    {3, 1, 1},    {15, 2, 2}, {14, 2, 1}, {100, 1, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpeedEstimate(c.units, c.minutes), c.words_per_minute)
        << c.units << " units in " << c.minutes << " minutes";
  }
}

TEST(SecondsBetween, CountsAcrossHoursAndMidnight) {
  EXPECT_EQ(SecondsBetween("10:58:30", "11:03:30"), 300);
  EXPECT_EQ(SecondsBetween("10:58:30", "11:03:29"), 299);
  // The end is smaller than the start here: 180 - 86280 = -86100 seconds, and adding a day of
  // 86400 gives 300.
  EXPECT_EQ(SecondsBetween("23:58:00", "00:03:00"), 300);
  EXPECT_EQ(SecondsBetween("23:59:59", "00:00:00"), 1);
  EXPECT_EQ(SecondsBetween("12:00:00", "12:00:00"), 0);
}

TEST(RandomCodeTest, LettersOnlyNeverSendsAnythingButALetterAndEchoesWhatItSends) {
  TestRig rig;
  rig.vm.PressFAt(2000, 1);
  RunTest(rig, kLastLetter);
  const std::vector<int> sent = SentSymbols(rig.vm.tones(), rig.app.settings);
  // With too few symbols the checks on range and variety below would prove little.
  ASSERT_GT(sent.size(), 100u);
  std::set<int> seen(sent.begin(), sent.end());
  EXPECT_GE(*seen.begin(), 1);
  EXPECT_LE(*seen.rbegin(), kLastLetter);
  EXPECT_GT(seen.size(), 20u);  // really drawn, not one letter over and over
  ExpectEchoMatches(rig.screen(), sent, 24);
}

TEST(RandomCodeTest, AllCharactersIncludesErrorAndTheProceduralSignsButNeverTheBlank) {
  TestRig rig;
  rig.vm.PressFAt(8000, 1);
  RunTest(rig, kLastSoundingSymbol);
  const std::vector<int> sent = SentSymbols(rig.vm.tones(), rig.app.settings);
  const std::set<int> seen(sent.begin(), sent.end());
  // Needs a run long enough for every symbol from the first digit on to be drawn at least once,
  // hence F1 only at tick 8000.
  for (int s = kFirstDigit; s <= kLastSoundingSymbol; ++s) EXPECT_TRUE(seen.count(s)) << SymbolName(s);
  EXPECT_FALSE(seen.count(0));
  // A blank would have left a gap in the echo, shifting everything after it.
  ExpectEchoMatches(rig.screen(), sent, 24);
}

TEST(RandomCodeTest, WithoutAClockItRunsPastTheTestTimeUntilF1AndShowsNoEstimate) {
  TestRig rig;
  rig.app.settings.ClockWorking = LetterFlag::No();
  rig.app.settings.TestMinutes = 1;
  // F1 comes at twice the set minute, so a test that still obeyed the time limit would fall silent
  // long before the 1.9 minutes checked below.
  rig.vm.PressFAt(2 * kTicksPerMinute, 1);
  RunTest(rig, kLastLetter);
  const auto sounding = rig.vm.SoundingTones();
  ASSERT_FALSE(sounding.empty());
  EXPECT_GT(sounding.back().start, 1.9 * kTicksPerMinute);
  EXPECT_EQ(rig.app.services.screen().Text(20).find("Approx."), std::string::npos);
  for (const LoggedTone& t : sounding) EXPECT_EQ(t.frequency, 1000) << "no sweep";
}

TEST(RandomCodeTest, ATimedTestEndsAtTheFirstSymbolFinishedAfterItsMinutesAcrossHoursAndMidnight) {
  struct Case {
    int hour, minute, second;
  };
  // The first start crosses a full hour and the second midnight, both within the default five
  // minutes, so a wrong carry in the elapsed time would end the test at the wrong symbol.
  for (const Case& start : {Case{10, 58, 30}, Case{23, 58, 0}}) {
    TestRig rig;
    rig.vm.SetTimeOfDay(start.hour, start.minute, start.second);
    rig.app.settings.ClockWorking = LetterFlag::Yes();
    rig.vm.PressFAt(5.5 * kTicksPerMinute, 1);
    RunTest(rig, kLastLetter);
    const std::string label = std::to_string(start.hour) + ":" + std::to_string(start.minute);

    const auto& tones = rig.vm.tones();
    const std::vector<double> ends = SymbolEndTimes(tones, rig.app.settings);
    ASSERT_GE(ends.size(), 2u) << label;
    // The clock gives whole seconds, so the limit is compared in whole seconds too. The last
    // symbol must end at 300 or later and the one before it below 300, which pins the end to a
    // single symbol.
    EXPECT_GE(SecondsAt(ends.back()), 300) << label;
    EXPECT_LT(SecondsAt(ends[ends.size() - 2]), 300) << label;
    EXPECT_EQ(SweepTimeline(tones), kSweep) << label;
    // The stream never waited for a key: every tone follows the one before without a gap.
    for (std::size_t i = 1; i < tones.size(); ++i) {
      ASSERT_DOUBLE_EQ(tones[i].start, tones[i - 1].start + tones[i - 1].duration) << label << " tone " << i;
    }
    // The final wait ended with the F1 typed after the test, not before.
    EXPECT_GE(rig.vm.now(), 5.5 * kTicksPerMinute) << label;
  }
}

TEST(RandomCodeTest, TheEstimateCountsLettersOnceAndOtherSymbolsTwice) {
  TestRig rig;
  rig.app.settings.ClockWorking = LetterFlag::Yes();
  rig.app.settings.TestMinutes = 1;
  rig.vm.PressFAt(1.5 * kTicksPerMinute, 1);
  RunTest(rig, kLastSoundingSymbol);
  const std::vector<int> sent = SentSymbols(rig.vm.tones(), rig.app.settings);
  int units = 0;
  for (int s : sent) units += s <= kLastLetter ? 1 : 2;
  // Without a symbol beyond the letters, counting each symbol once would give the same total and
  // the test would not tell the two rules apart.
  ASSERT_GT(units, static_cast<int>(sent.size()));  // some symbols beyond the letters were sent
  // The test lasts one minute, so units / 5 is already the speed; adding 0.5 before the floor
  // rounds halves up.
  const int expected = static_cast<int>(std::floor(units / 5.0 + 0.5));
  EXPECT_TRUE(HasTextAt(rig.screen(), 20, 32, "Approx.  " + std::to_string(expected) + "  WPM "))
      << units << " units";
}

TEST(RandomCodeTest, F1DuringASymbolEndsTheTestBeforeTheNextWithoutEstimateOrSweep) {
  for (const double pressed : {30.5, 77.25, 120.0}) {
    TestRig rig;
    rig.app.settings.ClockWorking = LetterFlag::Yes();
    rig.vm.PressFAt(pressed, 1);
    RunTest(rig, kLastLetter);
    const auto& tones = rig.vm.tones();
    const std::vector<double> ends = SymbolEndTimes(tones, rig.app.settings);
    // Stays at -1 if no symbol ended after the key press, which the assertion below reports before
    // the value is used.
    double first_end_after = -1;
    for (double end : ends) {
      if (end >= pressed) {
        first_end_after = end;
        break;
      }
    }
    ASSERT_GE(first_end_after, 0) << pressed;
    // The symbol that sounds when F1 is pressed is finished, and its end must be the last in the
    // log.
    EXPECT_DOUBLE_EQ(ends.back(), first_end_after) << pressed;
    for (const LoggedTone& t : rig.vm.SoundingTones()) {
      EXPECT_LT(t.start, first_end_after) << pressed;
      EXPECT_EQ(t.frequency, 1000) << "no sweep";
    }
    EXPECT_EQ(rig.screen().Text(20).find("Approx."), std::string::npos);
  }
}

TEST(RandomCodeTest, F1DuringTheLastSymbolIsOnlySeenByTheFinalWait) {
  // This run serves to find out when the last symbol sounds; the second one then presses F1 inside
  // it.
  TestRig first;
  first.app.settings.ClockWorking = LetterFlag::Yes();
  first.app.settings.TestMinutes = 1;
  first.vm.PressFAt(1.5 * kTicksPerMinute, 1);
  RunTest(first, kLastLetter);
  const std::vector<double> ends = SymbolEndTimes(first.vm.tones(), first.app.settings);
  ASSERT_GE(ends.size(), 2u);
  // The symbol before is followed by its closing tick, so the last one starts at that end + 1.
  // Halfway from there to its own end is surely within it.
  const double during_last = (ends[ends.size() - 2] + 1 + ends.back()) / 2;

  TestRig rig;  // the same draws, as nothing reseeds
  rig.app.settings.ClockWorking = LetterFlag::Yes();
  rig.app.settings.TestMinutes = 1;
  rig.vm.PressFAt(during_last, 1);
  RunTest(rig, kLastLetter);
  EXPECT_EQ(SentSymbols(rig.vm.tones(), rig.app.settings), SentSymbols(first.vm.tones(), first.app.settings));
  // The time limit takes precedence over an F1 that arrives during the last symbol: the estimate
  // and the sweep still come, and the key is left for the wait after them.
  EXPECT_TRUE(HasTextAt(rig.screen(), 20, 32, "Approx. "));
  EXPECT_EQ(SweepTimeline(rig.vm.tones()), kSweep);
  // The wait ended at once: the sweep's last tone still sounds.
  EXPECT_LT(rig.vm.now(), rig.vm.sound_end());
}

TEST(RandomCodeTest, AfterTheEstimateOnlyF1EndsTheWait) {
  TestRig rig;
  rig.app.settings.ClockWorking = LetterFlag::Yes();
  rig.app.settings.TestMinutes = 1;
  // Late enough for the one-minute test to be over, so these keys meet the final wait and not the
  // sending.
  const double after = 1.2 * kTicksPerMinute;
  rig.vm.PressAt(after, KeyToken::Char(kEnter));
  rig.vm.PressAt(after + 10, KeyToken::Char(kEscape));
  rig.vm.PressAt(after + 20, KeyToken::Char('q'));
  rig.vm.PressAt(after + 30, KeyToken::FunctionKey(2));
  rig.vm.PressFAt(after + 40, 1);
  RunTest(rig, kLastLetter);
  // Had one of the four earlier keys ended the wait, the clock would stand before the time of F1.
  EXPECT_GE(rig.vm.now(), after + 40);
}

TEST(RandomCodeTest, WithTheDisplayOffOnlyTheEstimateAndThePromptAppear) {
  TestRig rig;
  rig.app.settings.ClockWorking = LetterFlag::Yes();
  rig.app.settings.TestMinutes = 1;
  rig.app.settings.DisplayCharacters = WordFlag::No();
  // RunTest would clear the prompt away, so the screen is prepared here by hand: prompt on row 22,
  // then the cursor back in the corner where the echo starts.
  rig.app.services.ClearScreen();
  rig.app.services.PrintAt(22, 24, "Hit The F1 Key To Return To Menu");
  rig.app.services.PlaceCursor(1, 1);
  rig.vm.PressFAt(1.5 * kTicksPerMinute, 1);
  rig.Run([](App& app) { RandomCodeTest(app, kLastLetter); });
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, 19));
  EXPECT_TRUE(HasTextAt(rig.screen(), 20, 32, "Approx. "));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 21, 21));
  EXPECT_TRUE(HasTextAt(rig.screen(), 22, 24, "Hit The F1 Key To Return To Menu"));
}

// The start time must have two digits in each part, as SecondsBetween is given times of that form.
TEST(RandomCodeTest, TakesItsStartTimeFromTheClock) {
  TestRig rig;
  rig.vm.SetTimeOfDay(9, 7, 5);
  rig.vm.PressFAt(10, 1);
  RunTest(rig, kLastLetter);
  EXPECT_EQ(rig.app.settings.StartTime, "09:07:05");
}

TEST(PreparationScreen, AnnouncesTheTestForFortyAndOneTicksThenClears) {
  TestRig rig;
  rig.vm.SnapshotScreensAtTones(true);
  ShowPreparationScreen(rig.app);
  // The two silences are the whole duration of the announcement; no key is queued, so it must end
  // by itself.
  EXPECT_EQ(testing::Timeline(rig.vm.tones()), "-x40 -x1");
  // The text is gone on return, so it is read from the snapshot taken at the first silence.
  EXPECT_TRUE(HasTextAt(rig.vm.tone_screens()[0], 10, 20, "Prepare To Copy Computer Generated Test"));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, 25));
}

}  // namespace
}  // namespace veka
