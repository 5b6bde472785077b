#include "platform/terminal/terminal_display.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

#include "core/cp437.h"

namespace veka {

namespace {

constexpr int kLightGrey = 7;
constexpr int kFirstBright = 8;

constexpr std::size_t CellIndex(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

cchar_t MakeChar(char32_t character, attr_t attributes, short pair) {
  wchar_t text[2] = {static_cast<wchar_t>(character), L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, attributes, pair, nullptr);
  return cell;
}

}  // namespace

void TerminalDisplay::Present(const TextScreen& screen) {
  latest_ = screen;
  Draw(false);
}

void TerminalDisplay::RedrawAll() { Draw(true); }

void TerminalDisplay::RepaintTerminal() {
  clearok(curscr, TRUE);
  Draw(true);
}

void TerminalDisplay::ShowNotice(const std::string& text, Time until) {
  // Said again while it shows: it only stays longer.
  if (text == notice_) {
    notice_until_ = until;
    return;
  }
  notice_ = text;
  notice_until_ = until;
  // A lost sound device often leaves its library's complaints on the terminal just before the
  // notice comes; only a repaint of every cell wipes what curses does not know is there.
  RepaintTerminal();
}

void TerminalDisplay::Tick(Time now) {
  if (notice_.empty() || now < notice_until_) return;
  notice_.clear();
  RepaintTerminal();
}

std::optional<TerminalDisplay::Time> TerminalDisplay::NoticeEnds() const {
  if (notice_.empty()) return std::nullopt;
  return notice_until_;
}

void TerminalDisplay::Draw(bool everything) {
  const int rows = LINES;
  const int columns = COLS;
  placement_ = PlaceScreen(rows, columns);
  if (!placement_.fits) {
    DrawTooSmall(rows, columns);
    drawn_valid_ = false;
    Flush();
    return;
  }
  if (everything || !drawn_valid_ || drawn_border_ != latest_.Border()) DrawSurround();
  const bool all_cells = everything || !drawn_valid_;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = latest_.At(row, column);
      Cell& drawn = drawn_[CellIndex(row, column)];
      if (!all_cells && drawn == cell) continue;
      DrawCell(row, column, cell);
      drawn = cell;
    }
  }
  drawn_valid_ = true;
  if (!notice_.empty()) {
    DrawNotice(rows, columns);
    // The cells under the notice are not what drawn_ says; they are redrawn when it ends.
  }
  PlaceTerminalCursor();
  Flush();
}

void TerminalDisplay::PlaceTerminalCursor() {
  const bool shown = latest_.CursorShown() && placement_.fits;
  if (shown != cursor_visible_) {
    curs_set(shown ? 1 : 0);
    cursor_visible_ = shown;
  }
  // With leaveok the terminal's cursor stays wherever drawing left it, which costs nothing.
  leaveok(stdscr, shown ? FALSE : TRUE);
  if (shown) {
    wmove(stdscr, placement_.top + latest_.CursorRow() - 1, placement_.left + latest_.CursorColumn() - 1);
  }
}

void TerminalDisplay::DrawCell(int row, int column, const Cell& cell) {
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (depth_ == ColorDepth::kNone) {
    // Without colours, only the light grey background (the menus' highlight) stands out.
    if (cell.bg == kLightGrey) {
      attributes |= A_REVERSE;
    } else if (cell.fg >= kFirstBright) {
      attributes |= A_BOLD;
    }
  } else {
    const TerminalColor fg = ForegroundFor(cell.fg, depth_);
    if (fg.bold) attributes |= A_BOLD;
    pair = PairFor(fg.index, BackgroundFor(cell.bg, depth_));
  }
  const cchar_t character = MakeChar(kCp437ToUnicode[cell.ch], attributes, pair);
  // The bottom right cell of the terminal reports an error (the cursor cannot move on) but is drawn.
  mvwadd_wch(stdscr, placement_.top + row - 1, placement_.left + column - 1, &character);
}

void TerminalDisplay::DrawSurround() {
  drawn_border_ = latest_.Border();
  short pair = 0;
  if (depth_ != ColorDepth::kNone) {
    const int color = BackgroundFor(drawn_border_, depth_);
    pair = PairFor(color, color);
  }
  const cchar_t blank = MakeChar(U' ', A_NORMAL, pair);
  const int rows = LINES;
  const int columns = COLS;
  const int right = placement_.left + kScreenColumns;
  for (int y = 0; y < rows; ++y) {
    const bool beside_screen = y >= placement_.top && y < placement_.top + kScreenRows;
    if (!beside_screen) {
      mvwhline_set(stdscr, y, 0, &blank, columns);
      continue;
    }
    if (placement_.left > 0) mvwhline_set(stdscr, y, 0, &blank, placement_.left);
    if (right < columns) mvwhline_set(stdscr, y, right, &blank, columns - right);
  }
}

void TerminalDisplay::DrawTooSmall(int rows, int columns) {
  const cchar_t blank = MakeChar(U' ', A_NORMAL, 0);
  for (int y = 0; y < rows; ++y) mvwhline_set(stdscr, y, 0, &blank, columns);
  std::vector<std::string> lines = TooSmallMessage(rows, columns);
  if (!notice_.empty() && static_cast<int>(lines.size()) + 2 <= rows) {
    lines.emplace_back();
    for (std::string& line : WrapWords(notice_, columns)) lines.push_back(std::move(line));
  }
  const int shown = std::min(static_cast<int>(lines.size()), rows);
  const int top = (rows - shown) / 2;
  for (int i = 0; i < shown; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const int left = std::max(0, (columns - static_cast<int>(line.size())) / 2);
    mvwaddnstr(stdscr, top + i, left, line.c_str(), columns - left);
  }
}

void TerminalDisplay::DrawNotice(int rows, int columns) {
  // Below the screen when the terminal has spare lines, else over the PC's last rows.
  const int spare_lines = rows - (placement_.top + kScreenRows);
  const int width = spare_lines > 0 ? columns : kScreenColumns;
  const int x = spare_lines > 0 ? 0 : placement_.left;
  std::vector<std::string> lines = WrapWords(notice_, width - 2);
  const int room = spare_lines > 0 ? spare_lines : kScreenRows;
  if (static_cast<int>(lines.size()) > room) lines.resize(static_cast<std::size_t>(room));
  const int bottom = spare_lines > 0 ? rows - 1 : placement_.top + kScreenRows - 1;
  const int first = bottom - static_cast<int>(lines.size()) + 1;
  const cchar_t blank = MakeChar(U' ', A_REVERSE, 0);
  wattr_set(stdscr, A_REVERSE, 0, nullptr);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = first + static_cast<int>(i);
    mvwhline_set(stdscr, y, x, &blank, width);
    const int start = x + (width - static_cast<int>(lines[i].size())) / 2;
    mvwaddnstr(stdscr, y, start, lines[i].c_str(), static_cast<int>(lines[i].size()));
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

short TerminalDisplay::PairFor(int foreground, int background) {
  const int key = foreground * 256 + background;
  if (const auto found = pairs_.find(key); found != pairs_.end()) return found->second;
  // Out of pairs (a terminal with very few): the default colours are better than nothing.
  if (next_pair_ >= COLOR_PAIRS) return 0;
  const short pair = next_pair_++;
  init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
  pairs_[key] = pair;
  return pair;
}

void TerminalDisplay::Flush() {
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace veka
