#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "core/text_screen.h"
#include "platform/terminal/terminal_colors.h"
#include "platform/terminal/screen_layout.h"

namespace veka {

// Shows the PC's screen in the terminal: centred in a larger one with the border colour around it,
// a message with the sizes in one too small, and a short notice on the bottom line. Only cells
// that changed are drawn; ncurses then sends only what differs from the terminal's contents.
class TerminalDisplay {
 public:
  using Time = std::chrono::steady_clock::time_point;

  explicit TerminalDisplay(ColorDepth depth) : depth_(depth) {}

  void Present(const TextScreen& screen);
  // Everything again, after a resize.
  void RedrawAll();
  // Everything again without trusting what the terminal shows (something else wrote to it).
  void RepaintTerminal();
  // A line for the user that stays until the given time, then the screen is as before.
  void ShowNotice(const std::string& text, Time until);
  // Ends the notice once its time is up.
  void Tick(Time now);
  std::optional<Time> NoticeEnds() const;

 private:
  void Draw(bool everything);
  void DrawCell(int row, int column, const Cell& cell);
  void DrawSurround();
  void DrawTooSmall(int rows, int columns);
  void DrawNotice(int rows, int columns);
  // Shows the terminal's cursor on the PC's while the screen shows one, else hides it.
  void PlaceTerminalCursor();
  short PairFor(int foreground, int background);
  static void Flush();

  ColorDepth depth_;
  TextScreen latest_;
  std::array<Cell, kScreenRows * kScreenColumns> drawn_{};
  bool drawn_valid_ = false;
  int drawn_border_ = -1;
  ScreenPlacement placement_;
  bool cursor_visible_ = false;

  std::string notice_;
  Time notice_until_{};

  std::map<int, short> pairs_;
  short next_pair_ = 1;
};

}  // namespace veka
