/*
 * Runs the menu the user comes back to between options. An outer loop redraws the whole screen,
 * and an inner one redraws only the entries as long as keys merely move the highlight.
 * WaitWithClock delivers each key together with a count of idle looks, which reseeds the random
 * draws before Act runs the choice. Only entry 0 ends the loops.
 */
#include "shell/main_menu.h"

#include <array>
#include <string>

#include "advanced/advanced_menu.h"
#include "beginners/beginners_menu.h"
#include "core/frame.h"
#include "ham/ham_menu.h"
#include "setup/setup_menu.h"
#include "shell/help_screens.h"
#include "shell/introduction.h"
#include "shell/start_up.h"

namespace veka {

namespace {

constexpr int kLastEntry = 5;
constexpr int kEntryColumn = 33;
constexpr int kHelpKeyColumn = 15;
constexpr int kClockRow = 3;
constexpr int kTimeColumn = 10;
constexpr int kDateColumn = 67;
constexpr int kIdleCountTop = 32767;

// The position in this array is the entry number: Act tests the same digits, and DrawFixedTexts
// sets F1 to F5 on the rows of entries 1 to 5.
constexpr std::array<MenuEntry, kLastEntry + 1> kEntries = {{
    {7, "0. To Exit Program"},
    {9, "1. Introduction"},
    {11, "2. Initial Setup Menu"},
    {13, "3. Beginners Training Menu"},
    {15, "4. Advanced Training Menu"},
    {17, "5. Amateur Radio (HAM) Menu"},
}};

void DrawFixedTexts(App& app) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(3, 25, "Telvanor Menu");
  s.PrintAt(4, 25, "      *****    V E K A    *****");
  s.PrintAt(22, 2, "QQ0Z");
  s.PrintAt(22, 76, "QQ0Z");
  s.PrintAt(2, 2, "QQ0Z");
  s.PrintAt(2, 76, "QQ0Z");
  s.PrintAt(6, 14, "HELP ");
  for (int n = 1; n <= kLastEntry; ++n) {
    s.PrintAt(kEntries[static_cast<std::size_t>(n)].row, kHelpKeyColumn, "F" + std::to_string(n));
  }
}

void DrawEntries(App& app) {
  PrintMenuEntries(app, kEntries, kEntryColumn);
  app.services.PrintAt(20, 15, "                  Enter Your Selection");
}

// Waits with the clock running until a key arrives; counts the looks without a key. The menu looks
// once a second, when the clock's next second is due, whether it shows the clock or not, so the
// count still grows with the time the user took.
KeyToken WaitWithClock(App& app, int& idle_count) {
  Services& s = app.services;
  const Settings& settings = app.settings;
  for (;;) {
    // Keeps the count given to Reseed between -32767 and 32767: 32768 starts again at -32767. The
    // test stands before the key is read, so a count past the top is not returned.
    if (idle_count > kIdleCountTop) idle_count = -kIdleCountTop;
    if (settings.ClockWorking.IsYes() && settings.ShowTime.IsYes()) {
      s.PrintAt(kClockRow, kTimeColumn, s.TimeString());
    }
    if (settings.ClockWorking.IsYes() && settings.ShowDate.IsYes()) {
      s.PrintAt(kClockRow, kDateColumn, s.DateString());
    }
    KeyToken key = s.ReadKey();
    if (!key.empty()) return key;
    ++idle_count;
    s.WaitForInputOrClockBeat();
  }
}

void RunBeginnersCourse(App& app) {
  // The lessons teach by ear alone, whatever the advanced echo setting says.
  const WordFlag remembered = app.settings.DisplayCharacters;
  app.settings.DisplayCharacters = WordFlag::No();
  BeginnersMenu(app);
  // Puts back the user's setting whatever the course did to it; without this the advanced echo
  // would stay off.
  app.settings.DisplayCharacters = remembered;
}

enum class MenuStep { kRedrawAll, kRedrawEntries, kExit };

MenuStep Act(App& app, const KeyToken& key) {
  if (key.IsChar('0')) return MenuStep::kExit;
  if (key.IsChar('1')) {
    Introduction(app);
  } else if (key.IsChar('2')) {
    SetupMenu(app);
  } else if (key.IsChar('3')) {
    RunBeginnersCourse(app);
  } else if (key.IsChar('4')) {
    AdvancedMenu(app);
  } else if (key.IsChar('5')) {
    HamMenu(app);
  } else if (const int f = key.FunctionKeyNumber(); f >= 1 && f <= kLastEntry) {
    HelpScreen(app, f);
  } else {
    // A key that chose nothing, F6 for example, ends up here and leaves the frame standing.
    MoveMenuCursor(app, key);
    WrapHighlight(app, kLastEntry);
    return MenuStep::kRedrawEntries;
  }
  // The option has drawn over the menu and may have changed the colours, so the whole screen is
  // drawn again.
  return MenuStep::kRedrawAll;
}

}  // namespace

void MainMenu(App& app) {
  for (;;) {
    int idle_count = 0;
    DrawFixedTexts(app);
    app.highlighted = 0;
    app.settings.VisualMode = 0;
    MenuStep step = MenuStep::kRedrawEntries;
    while (step == MenuStep::kRedrawEntries) {
      DrawEntries(app);
      const KeyToken key = EnterAsHighlightedDigit(app, WaitWithClock(app, idle_count));
      // Reseeding before Act lets the option's draws depend on how long the user waited. The count
      // runs on over cursor keys and restarts at 0 with each full redraw.
      app.services.Reseed(idle_count);
      step = Act(app, key);
    }
    if (step == MenuStep::kExit) {
      ExitProgram(app);
      return;
    }
  }
}

}  // namespace veka
