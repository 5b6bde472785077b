/*
 * Sends random symbols in Morse, timed by "hh:mm:ss" texts, and turns what was sent into a speed
 * estimate. RandomCodeTest keeps the start time in the settings, where TimeIsUp reads it after
 * each symbol, and adds up units as it goes for ShowEstimate.
 */
#include "advanced/random_code_test.h"

#include "core/finish_sweep.h"
#include "core/frame.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"

namespace veka {

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerDay = 24 * 60 * 60;
constexpr int kUnitsPerWord = 5;
constexpr double kPreparationTicks = 40;

constexpr int kEstimateRow = 20;
constexpr int kEstimateColumn = 32;

// Both characters must be there, or the result is 0; one that is no digit counts as 0, so a
// malformed time gives a number, not an error.
int TwoDigits(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return 0;
  const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : 0; };
  return digit(text[at]) * 10 + digit(text[at + 1]);
}

// "01:02:03" gives (1 * 60 + 2) * 60 + 3 = 3723.
int SecondOfDay(std::string_view time) {
  return (TwoDigits(time, 0) * 60 + TwoDigits(time, 3)) * 60 + TwoDigits(time, 6);
}

// Letters are short; every other symbol counts as two letters' worth of sending.
int UnitsOf(int symbol) { return symbol <= kLastLetter ? 1 : 2; }

// Without a working clock the time is never up, and only F1 ends the test.
bool TimeIsUp(App& app) {
  const Settings& settings = app.settings;
  if (!settings.ClockWorking.IsYes()) return false;
  const int passed = SecondsBetween(settings.StartTime, app.services.TimeString());
  return passed >= kSecondsPerMinute * settings.TestMinutes;
}

void ShowEstimate(App& app, int speed_units) {
  Services& s = app.services;
  s.PlaceCursor(kEstimateRow, kEstimateColumn);
  s.PrintText("Approx. ");
  s.PrintNumber(SpeedEstimate(speed_units, app.settings.TestMinutes));
  s.PrintText(" WPM ", true);
}

}  // namespace

int SpeedEstimate(int speed_units, int test_minutes) {
  // floor(units / (5 m) + 1/2), kept in whole numbers so that a half is never lost to rounding.
  if (test_minutes <= 0) return 0;
  // For 2 minutes this is 10: 52 units give (104 + 10) / 20 = 5, and 55 units, exactly 5.5 words a
  // minute, give 120 / 20 = 6.
  const int per_word_minute = kUnitsPerWord * test_minutes;
  return (2 * speed_units + per_word_minute) / (2 * per_word_minute);
}

int SecondsBetween(std::string_view from, std::string_view to) {
  const int passed = SecondOfDay(to) - SecondOfDay(from);
  // From 23:59:50 to 00:00:10 the difference is 10 - 86390 = -86380, and adding a day makes it 20.
  return passed < 0 ? passed + kSecondsPerDay : passed;
}

void ShowPreparationScreen(App& app) {
  DrawFrame(app);
  app.services.PrintAt(10, 20, "Prepare To Copy Computer Generated Test");
  app.services.Pause(kPreparationTicks);
  app.services.ClearScreen();
}

void RandomCodeTest(App& app, int symbol_range) {
  Services& s = app.services;
  app.settings.StartTime = s.TimeString();
  int speed_units = 0;
  do {
    const int symbol = s.Draw(symbol_range) + 1;
    // One look at the keyboard per symbol: the stream never stops to wait for a key.
    if (s.ReadKey().IsF1()) return;
    speed_units += UnitsOf(symbol);
    SendSymbol(app, symbol);
  } while (!TimeIsUp(app));
  ShowEstimate(app, speed_units);
  FinishSweep(app);
  WaitForF1(app);
}

}  // namespace veka
