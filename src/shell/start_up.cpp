#include "shell/start_up.h"

#include "beginners/lesson_tables.h"
#include "core/frame.h"
#include "core/symbol_table.h"
#include "ham/ham_tables.h"
#include "receiver/word_lists.h"
#include "shell/main_menu.h"
#include "shell/title_screen.h"

namespace veka {

namespace {

void LoadFeedbackMessages(Tables& t) {
  t.WrongMessages = {"Wrong", "Incorrect", "Sorry Your Answer Is Incorrect", "Your Answer Is Wrong",
                     "No"};
  t.RightMessages = {"Right", "Correct", "Very Good", "Yes That Is Correct", "Yes"};
}

}  // namespace

void InitializeProgramState(App& app) {
  Settings& s = app.settings;
  LoadReceiverWordLists(app.tables);
  LoadHamTables(app.tables);

  s.ForegroundColor = 15;
  s.BackgroundColor = 1;
  s.BorderColor = 1;
  UseSettingColors(app);

  s.SymbolCount = kSymbolCount;
  s.StartTime = app.services.TimeString();
  s.NoisePitch = 37;

  // The flags keep the values the record starts with.
  s.PitchStep = 10;

  // The frame lines and the symbol table are built into the program.
  LoadFeedbackMessages(app.tables);
  LoadLessonTables(app.tables);

  // DahLength and PauseLength follow from DitLength once, here, and never again.
  s.DitLength = 1;
  s.DahLength = s.DitLength * 3;
  s.SpaceLength = 1;
  s.PauseLength = s.DahLength;
  s.Pitch = 1000;
  s.TestMinutes = 5;
}

void StartUp(App& app) {
  InitializeProgramState(app);
  app.services.ClearScreen();
  TitleScreen(app);
  MainMenu(app);
}

void ExitProgram(App& app) {
  app.services.CutSound();
  app.services.ClearScreen();
}

}  // namespace veka
