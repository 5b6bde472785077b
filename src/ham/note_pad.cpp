#include "ham/note_pad.h"

#include <string>

namespace veka {

namespace {

constexpr int kLastWritingRow = 20;
constexpr int kStatusRow = 21;
constexpr int kTitleColumn = 29;
constexpr int kKeysRow = 22;
constexpr int kKeysColumn = 18;
constexpr int kTimeColumn = 10;
constexpr int kDateColumn = 67;
constexpr int kTabWidth = 8;
constexpr char kBlock = static_cast<char>(178);

// The block blinks in step with the clock, a phase each half of its second. An idle pass waits for
// a key until the next half second: the loop then costs next to nothing while the user listens,
// a key is taken the moment it comes, and every second is shown as it begins.
constexpr int kBlinkPhasesPerSecond = 2;
// After a key the block stays in sight for at least this long (about a quarter of a second), so
// that it is seen where the next character goes; a shorter first phase runs on to the next half.
constexpr double kShortestPhaseTicks = 4.5;

struct Position {
  int row;
  int column;
};

void DrawEmptyPad(App& app) {
  Services& s = app.services;
  s.ClearScreen();
  s.PrintAt(kStatusRow, kTitleColumn, "Use Screen As Note Pad");
  s.PrintAt(kKeysRow, kKeysColumn, "F1 To Return To Menu  F2 To Clear The Screen");
  s.PlaceCursor(1, 1);
}

// Where the next character goes; writing past the last row starts again at the top.
Position TakePosition(Services& s) {
  if (s.CursorRow() > kLastWritingRow) s.PlaceCursor(1, 1);
  return {s.CursorRow(), s.CursorColumn()};
}

void ShowClock(Services& s) {
  s.PrintAt(kStatusRow, kTimeColumn, s.TimeString());
  s.PrintAt(kStatusRow, kDateColumn, s.DateString());
}

// Draws the block, or the blank of its dark half, at the position and keeps the cursor there.
void DrawBlock(Services& s, Position at, bool shown) {
  s.PrintAt(at.row, at.column, std::string(1, shown ? kBlock : ' '));
  s.PlaceCursor(at.row, at.column);
}

void StepBack(Services& s, Position at) {
  if (at.row == 1 && at.column == 1) return;
  if (at.column == 1) {
    s.PlaceCursor(at.row - 1, kScreenColumns);
  } else {
    s.PlaceCursor(at.row, at.column - 1);
  }
}

// Writes a typed key at the cursor. Enter starts the next row and Tab moves to the next stop of
// eight columns; other control characters show as the PC's own symbols for them, and every
// character beyond ASCII as itself. Keys that are no characters (extended keys, the function keys)
// write nothing.
void Write(Services& s, const KeyToken& key, Position at) {
  if (!key.IsCharacter()) return;
  const unsigned char c = static_cast<unsigned char>(key.First());
  if (c == kBackspace) {
    StepBack(s, at);
  } else if (c == kEnter) {
    s.PrintText("", true);
  } else if (c == kTab) {
    const int blanks = kTabWidth - (at.column - 1) % kTabWidth;
    s.PrintText(std::string(static_cast<std::size_t>(blanks), ' '));
  } else {
    s.PrintText(key.bytes());
  }
}

}  // namespace

void NotePad(App& app) {
  Services& s = app.services;
  DrawEmptyPad(app);
  bool block_shown = true;
  double phase_ticks = 0;
  for (;;) {
    const Position at = TakePosition(s);
    ShowClock(s);
    DrawBlock(s, at, block_shown);
    const KeyToken key = s.ReadKey();
    if (key.empty()) {
      // The wait is where the screen is seen, so the block is taken away only when a key came.
      phase_ticks += s.WaitForInputOrClockBeat(kBlinkPhasesPerSecond);
      if (phase_ticks >= kShortestPhaseTicks) {
        block_shown = !block_shown;
        phase_ticks = 0;
      }
      continue;
    }
    DrawBlock(s, at, false);
    // The block stays in sight while the user types.
    block_shown = true;
    phase_ticks = 0;
    if (key.IsF1()) return;
    if (key.FunctionKeyNumber() == 2) {
      DrawEmptyPad(app);
      continue;
    }
    Write(s, key, at);
  }
}

}  // namespace veka
