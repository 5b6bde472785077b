/*
 * Plays the opening animation in a fixed order: a name and an empty box are drawn, the box top
 * slides down, then the name falls through it and comes to rest inside. The helpers share no state
 * but the screen, so each step counts on the rows left by the one before. After a key press the
 * screen is cleared and the current time is compared with the stored StartTime, which must
 * therefore have been recorded earlier.
 */
#include "shell/title_screen.h"

#include <string>

#include "core/frame.h"

namespace veka {

namespace {

constexpr int kBoxColumn = 25;
constexpr int kBoxWidth = 32;
constexpr int kBoxTopRow = 6;
constexpr int kBoxBottomRow = 19;
constexpr int kNameColumn = 34;
constexpr int kNameWidth = 13;
constexpr int kRestingTopRow = 11;
const char* const kName = "V   E   K   A";

std::string BoxTop() { return BoxEdge(kBoxTopLeft, kBoxWidth, kBoxTopRight); }

// The box top with the falling name passing through it.
std::string BoxTopWithName() {
  // The letters must sit where kName has them: the corner at column 25 and eight bars put V at
  // column 34, kNameColumn.
  const std::string bar(1, static_cast<char>(kBoxHorizontal));
  auto bars = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += bar;
    return s;
  };
  return std::string(1, static_cast<char>(kBoxTopLeft)) + bars(8) + "V" + bars(3) + "E" + bars(3) +
         "K" + bars(3) + "A" + bars(9) + std::string(1, static_cast<char>(kBoxTopRight));
}

void DrawBox(Services& s) {
  s.PrintAt(kBoxTopRow, kBoxColumn, BoxTop());
  const std::string side(1, static_cast<char>(kBoxVertical));
  for (int row = kBoxTopRow + 1; row < kBoxBottomRow; ++row) {
    s.PrintAt(row, kBoxColumn, side + std::string(kBoxWidth - 2, ' ') + side);
  }
  s.PrintAt(kBoxBottomRow, kBoxColumn, BoxEdge(kBoxBottomLeft, kBoxWidth, kBoxBottomRight));
}

void SlideBoxTopDown(Services& s) {
  // Blanking rows 6 to 10 while redrawing one row lower leaves the top at row 11, kRestingTopRow.
  for (int step = 1; step <= 5; ++step) {
    s.PrintAt(step + 5, kBoxColumn, std::string(kBoxWidth, ' '));
    s.PrintAt(step + 6, kBoxColumn, BoxTop());
    s.Tone(3000 - 400 * step, 1);
  }
}

void DropNameIntoBox(Services& s) {
  constexpr int kMergeStep = 6;
  constexpr int kReappearStep = 7;
  for (int step = 1; step <= 9; ++step) {
    const int hz = 5000 - 500 * step;
    // At step 7 the row to blank is 11, the box top; blanking would cut a hole in it, so the plain
    // top is redrawn instead.
    if (step != kReappearStep) s.PrintAt(step + 4, kNameColumn, std::string(kNameWidth, ' '));
    if (step != kMergeStep) s.PrintAt(step + 5, kNameColumn, kName);
    if (step == kMergeStep) s.PrintAt(kRestingTopRow, kBoxColumn, BoxTopWithName());
    if (step == kReappearStep) s.PrintAt(kRestingTopRow, kBoxColumn, BoxTop());
    // Integer division gives 1 tick for steps 1 to 8 and 2 for the last.
    const int ticks = step / 9 + 1;
    for (int beep = 0; beep < 5; ++beep) {
      s.Tone(hz, ticks);
      s.Silence(1);
    }
  }
}

}  // namespace

void TitleScreen(App& app) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(5, kBoxColumn, "         V   E   K   A");
  DrawBox(s);
  s.Pause(35);
  SlideBoxTopDown(s);
  s.Pause(10);
  DropNameIntoBox(s);
  s.Pause(10);
  s.PrintAt(13, 48, "tm");
  s.Tone(2000, 3);
  s.Silence(1);
  s.PrintAt(21, 28, "PRESS ANY KEY TO CONTINUE");
  WaitForAnyKey(app);
  s.ClearScreen();
  // The animation alone lasts close to nine seconds, so a running clock has moved by now.
  app.settings.ClockWorking = LetterFlag::Of(s.TimeString() != app.settings.StartTime);
}

}  // namespace veka
