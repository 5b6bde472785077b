#include <benchmark/benchmark.h>
#include <curses.h>

#include <cstdio>
#include <cstdlib>

#include "core/app.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/terminal_display.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "free_machine.h"

namespace veka {
namespace {

// Two full screens that differ in every cell: the frame and menu texts in the setting colours,
// and the same in swapped colours, so each present redraws all 2000 cells.
void DrawMenuScreen(App& app, bool swapped) {
  Services& s = app.services;
  s.SetColors(swapped ? 1 : 15, swapped ? 7 : 1, 1);
  s.ClearScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    s.PlaceCursor(row, 1);
    for (int column = 1; column <= kScreenColumns; ++column) {
      s.PrintText(std::string(1, static_cast<char>(swapped ? 176 : 'A' + (row + column) % 26)));
    }
  }
}

// The terminal library writes into /dev/null here: what is measured is deciding what changed and
// producing the bytes for it, the part the program itself pays for every frame.
class NullTerminal {
 public:
  NullTerminal() {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out_ = std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm("xterm-256color", out_, in_);
    if (screen_ != nullptr) {
      start_color();
      depth_ = DepthForColorCount(COLORS);
    }
  }
  ~NullTerminal() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    std::fclose(out_);
    std::fclose(in_);
  }
  bool ok() const { return screen_ != nullptr; }
  ColorDepth depth() const { return depth_; }

 private:
  std::FILE* out_;
  std::FILE* in_;
  SCREEN* screen_;
  ColorDepth depth_ = ColorDepth::kSixteen;
};

void BM_PresentFullScreen(benchmark::State& state) {
  NullTerminal terminal;
  if (!terminal.ok()) {
    state.SkipWithError("no terminal description for xterm-256color");
    return;
  }
  bench::FreeMachine machine;
  App first(machine);
  App second(machine);
  DrawMenuScreen(first, false);
  DrawMenuScreen(second, true);
  TerminalDisplay display(terminal.depth());
  bool flip = false;
  for (auto _ : state) {
    display.Present((flip ? second : first).services.screen());
    flip = !flip;
  }
  state.SetLabel("all 2000 cells change");
}
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMicrosecond);

// Drawing the main menu into the PC's screen memory, the program's side of a full redraw.
void BM_DrawMainMenuIntoScreen(benchmark::State& state) {
  bench::FreeMachine machine;
  App app(machine);
  InitializeProgramState(app);
  for (auto _ : state) {
    machine.PressOnce('0');
    MainMenu(app);
    benchmark::DoNotOptimize(app.services.screen().Version());
  }
}
BENCHMARK(BM_DrawMainMenuIntoScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veka
