/*
 * Shows the advanced menu, reads keys and starts the exercise or setting change a key stands for.
 * AdvancedMenu draws the screen, hands the key to Act and goes by the Step that comes back: draw
 * the whole screen again, draw only the entries, or leave. The highlight is kept in
 * app.highlighted and the test duration and display choice in app.settings, so drawing the entries
 * again is enough to show a change to them.
 */
#include "advanced/advanced_menu.h"

#include <array>
#include <string>

#include "advanced/clock_screen.h"
#include "advanced/keyboard_sending.h"
#include "advanced/random_code_test.h"
#include "advanced/straight_key.h"
#include "advanced/text_file_test.h"
#include "core/frame.h"
#include "core/symbol_table.h"

namespace veka {

namespace {

constexpr int kTitleRow = 5;
constexpr int kTitleColumn = 21;
constexpr int kEntryColumn = 20;
constexpr int kFirstEntryRow = 8;
constexpr int kSelectionRow = 19;
constexpr int kLastEntry = 8;
constexpr int kLongestTest = 5;

constexpr int kAllSymbolsButBlank = kLastSoundingSymbol;

// Without a working clock the entry shows no minutes, in step with Act, where key 7 then opens
// ClockScreen instead of changing the duration.
std::string DurationEntry(const Settings& settings) {
  if (!settings.ClockWorking.IsYes()) return "7. Adjust Duration Of Code Tests (N/A)";
  return "7. Adjust Duration Of Tests 2 & 3 (" + FormatNumber(settings.TestMinutes) + " MIN )";
}

std::string DisplayEntry(const Settings& settings) {
  return "8. Display Characters During Tests (" + BracketEnd(settings.DisplayCharacters);
}

void DrawEntries(App& app) {
  const std::array<std::string, kLastEntry + 1> texts = {
      "0. To Return To Main Menu",
      "1. Send Code From Keyboard",
      "2. Code Test - Random (Letters Only)",
      "3. Code Test - Random (All Characters)",
      "4. Code Test - From Ascii Text File (As Entered)",
      "5. Code Test - From Ascii Text FIle (Random Order)",
      "6. Simulate Straight Key",
      DurationEntry(app.settings),
      DisplayEntry(app.settings),
  };
  for (int entry = 0; entry <= kLastEntry; ++entry) {
    PrintMenuEntry(app, entry, kFirstEntryRow + entry, kEntryColumn,
                   texts[static_cast<std::size_t>(entry)]);
  }
}

void DrawMenu(App& app) {
  DrawFrame(app);
  // A full redraw puts the highlight back on entry 0, so the last choice is forgotten after an
  // exercise. It is set before DrawEntries draws the entries.
  app.highlighted = 0;
  app.services.PrintAt(kTitleRow, kTitleColumn, "Advanced Training Menu");
  DrawEntries(app);
  app.services.PrintAt(kSelectionRow, kEntryColumn, "Enter Your Selection");
}

void RunRandomCodeTest(App& app, int symbol_range) {
  ShowPreparationScreen(app);
  ShowReturnToMenuPrompt(app);
  app.services.PlaceCursor(1, 1);
  RandomCodeTest(app, symbol_range);
}

// Goes up by one minute and starts again after the longest test: 4 becomes 5, then 5 becomes 6,
// which is over kLongestTest, and so 1.
void NextTestDuration(Settings& settings) {
  ++settings.TestMinutes;
  if (settings.TestMinutes > kLongestTest) settings.TestMinutes = 1;
}

void ToggleDisplay(Settings& settings) {
  settings.DisplayCharacters = settings.DisplayCharacters.Toggled();
}

enum class Step { kRedrawAll, kRedrawEntries, kLeave };

// The exercises; false when the key starts none of them.
bool StartExercise(App& app, const KeyToken& key) {
  if (key.IsChar('1')) {
    KeyboardSending(app);
  } else if (key.IsChar('2')) {
    RunRandomCodeTest(app, kLastLetter);
  } else if (key.IsChar('3')) {
    RunRandomCodeTest(app, kAllSymbolsButBlank);
  } else if (key.IsChar('4')) {
    TextFileTest(app, TextOrder::kAsEntered);
  } else if (key.IsChar('5')) {
    TextFileTest(app, TextOrder::kRandomOrder);
  } else if (key.IsChar('6')) {
    StraightKey(app);
  } else {
    return false;
  }
  return true;
}

Step Act(App& app, const KeyToken& key) {
  if (StartExercise(app, key)) return Step::kRedrawAll;
  // This case must stand before the plain test for key 7 below, which would otherwise change a
  // duration that TimeIsUp ignores while the clock is not working.
  if (key.IsChar('7') && !app.settings.ClockWorking.IsYes()) {
    ClockScreen(app);
    return Step::kRedrawAll;
  }
  if (key.IsChar('7')) {
    NextTestDuration(app.settings);
  } else if (key.IsChar('8')) {
    ToggleDisplay(app.settings);
  } else if (key.IsChar('0')) {
    return Step::kLeave;
  } else {
    // Keys without an entry of their own end up here too, and cost no more than a redraw of the
    // entries.
    MoveMenuCursor(app, key);
    WrapHighlight(app, kLastEntry);
  }
  return Step::kRedrawEntries;
}

}  // namespace

void AdvancedMenu(App& app) {
  for (;;) {
    DrawMenu(app);
    Step step = Step::kRedrawEntries;
    while (step == Step::kRedrawEntries) {
      const KeyToken key = EnterAsHighlightedDigit(app, ReadNonEmptyKey(app));
      step = Act(app, key);
      if (step == Step::kRedrawEntries) DrawEntries(app);
    }
    if (step == Step::kLeave) return;
  }
}

}  // namespace veka
