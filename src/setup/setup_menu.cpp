#include "setup/setup_menu.h"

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

// Entry n stands on row kFirstEntryRow + n; entry 7 has a second row below it.
constexpr int kFirstEntryRow = 8;
constexpr int kNoteRow = kFirstEntryRow + kLastEntry + 1;

std::string YesNo(LetterFlag flag) { return flag.IsYes() ? "(YES)" : "(NO) "; }

std::string EntryText(const Settings& settings, int entry) {
  switch (entry) {
    case 0:
      return "0. To Return To The Main Menu";
    case 1:
      return "1. Adjust Pitch (" + FormatNumber(settings.Pitch) + ")";
    case 2:
      return "2. Set Length Of Each DIT, DAH, SPACE And PAUSE";
    case 3:
      return "3. Display The Date " + YesNo(settings.ShowDate);
    case 4:
      return "4. Display The Time " + YesNo(settings.ShowTime);
    case 5:
      return "5. Change The Screen Foreground Color";
    case 6:
      return "6. Change The Screen Background Color";
    default:
      return "7. Change The Screen Border Color";
  }
}

// Drawn over what is there; only entering the menu clears the screen.
void DrawMenu(App& app) {
  app.services.PrintAt(kTitleRow, kColumn, "Initial Setup Menu");
  for (int entry = 0; entry <= kLastEntry; ++entry) {
    PrintMenuEntry(app, entry, kFirstEntryRow + entry, kColumn, EntryText(app.settings, entry));
  }
  // The note belongs to entry 7 and is highlighted with it.
  PrintMenuEntry(app, kLastEntry, kNoteRow, kColumn, "   This Option Will Not Work On Some Machines");
  app.services.PrintAt(kPromptRow, kColumn, "Enter Your Selection");
}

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
    app.settings.ShowDate = app.settings.ShowDate.Toggled();
  } else if (key.IsChar('4')) {
    app.settings.ShowTime = app.settings.ShowTime.Toggled();
  } else {
    StepColors(app, key);
    MoveMenuCursor(app, key);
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
      const KeyToken key = EnterAsHighlightedDigit(app, ReadNonEmptyKey(app));
      step = Act(app, key);
    }
    if (step == Step::kLeave) return;
  }
}

}  // namespace veka
