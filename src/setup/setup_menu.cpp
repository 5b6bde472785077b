#include "setup/setup_menu.h"

#include <array>
#include <string>

#include "core/frame.h"
#include "setup/element_lengths.h"
#include "setup/pitch_adjustment.h"

namespace veka {

namespace {

constexpr int kColumn = 25;
constexpr int kTitleRow = 3;
constexpr int kPromptRow = 18;
constexpr int kLastEntry = 7;

// Foreground 0..15, background 0..7 (the PC has no bright backgrounds here), border 0..15.
constexpr int kLastForeground = 15;
constexpr int kLastBackground = 7;
constexpr int kLastBorder = 15;

std::string PitchEntry(const Settings& settings) {
  return "1. Adjust Pitch (" + FormatNumber(settings.Pitch) + ")";
}

std::string DateEntry(const Settings& settings) {
  return std::string("3. Display The Date ") + (settings.ShowDate == "Y" ? "(YES)" : "(NO) ");
}

std::string TimeEntry(const Settings& settings) {
  return std::string("4. Display The Time ") + (settings.ShowTime == "Y" ? "(YES)" : "(NO) ");
}

// Drawn over what is there; only entering the menu clears the screen.
void DrawMenu(App& app) {
  const Settings& settings = app.settings;
  app.services.PrintAt(kTitleRow, kColumn, "Initial Setup Menu");
  PrintMenuEntry(app, 0, 8, kColumn, "0. To Return To The Main Menu");
  PrintMenuEntry(app, 1, 9, kColumn, PitchEntry(settings));
  PrintMenuEntry(app, 2, 10, kColumn, "2. Set Length Of Each DIT, DAH, SPACE And PAUSE");
  PrintMenuEntry(app, 3, 11, kColumn, DateEntry(settings));
  PrintMenuEntry(app, 4, 12, kColumn, TimeEntry(settings));
  PrintMenuEntry(app, 5, 13, kColumn, "5. Change The Screen Foreground Color");
  PrintMenuEntry(app, 6, 14, kColumn, "6. Change The Screen Background Color");
  // Entry 7 takes two rows, highlighted together.
  PrintMenuEntry(app, 7, 15, kColumn, "7. Change The Screen Border Color");
  PrintMenuEntry(app, 7, 16, kColumn, "   This Option Will Not Work On Some Machines");
  app.services.PrintAt(kPromptRow, kColumn, "Enter Your Selection");
}

void Toggle(std::string& flag) { flag = flag == "Y" ? "N" : "Y"; }

// "5", "6" and "7" step one colour; any colour past its last value starts again from black.
void StepColors(App& app, const KeyToken& key) {
  Settings& settings = app.settings;
  const bool stepped = key.IsChar('5') || key.IsChar('6') || key.IsChar('7');
  if (key.IsChar('5')) ++settings.ForegroundColor;
  if (key.IsChar('6')) ++settings.BackgroundColor;
  if (key.IsChar('7')) ++settings.BorderColor;
  if (settings.ForegroundColor > kLastForeground) settings.ForegroundColor = 0;
  if (settings.BackgroundColor > kLastBackground) settings.BackgroundColor = 0;
  if (settings.BorderColor > kLastBorder) settings.BorderColor = 0;
  UseSettingColors(app);
  // The frame clears the screen in the new colours, so everything takes them at once.
  if (stepped) DrawFrame(app);
}

enum class Step { kRedrawAll, kRedrawEntries, kLeave };

Step Act(App& app, const KeyToken& key) {
  if (key.IsChar('0')) return Step::kLeave;
  if (key.IsChar('1')) {
    PitchAdjustment(app);
    return Step::kRedrawAll;
  }
  if (key.IsChar('2')) {
    return ElementLengths(app) == NextMenu::kMainMenu ? Step::kLeave : Step::kRedrawAll;
  }
  if (key.IsChar('3')) {
    Toggle(app.settings.ShowDate);
  } else if (key.IsChar('4')) {
    Toggle(app.settings.ShowTime);
  } else {
    StepColors(app, key);
    MoveMenuCursor(app);
    WrapHighlight(app, kLastEntry);
  }
  return Step::kRedrawEntries;
}

}  // namespace

void SetupMenu(App& app) {
  for (;;) {
    DrawFrame(app);
    app.highlighted = 0;
    Step step = Step::kRedrawEntries;
    while (step == Step::kRedrawEntries) {
      DrawMenu(app);
      KeyToken key = ReadNonEmptyKey(app);
      if (key.IsChar(kEnter)) key = KeyToken::Char(static_cast<unsigned char>('0' + app.highlighted));
      app.last_key = key;
      step = Act(app, key);
    }
    if (step == Step::kLeave) return;
  }
}

}  // namespace veka
