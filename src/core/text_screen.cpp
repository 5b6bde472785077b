#include "core/text_screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace veka {

TextScreen::TextScreen() { ClearScreen(); }

void TextScreen::SetColors(int foreground, int background, int border) {
  fg_ = static_cast<std::uint8_t>(foreground & 15);
  bg_ = static_cast<std::uint8_t>(background & 7);
  if (border_ != (border & 15)) ++version_;
  border_ = static_cast<std::uint8_t>(border & 15);
}

void TextScreen::ClearScreen() {
  cells_.fill(Cell{' ', fg_, bg_});
  row_ = 1;
  column_ = 1;
  ++version_;
}

void TextScreen::PlaceCursor(int row, int column) {
  const int new_row = std::clamp(row, 1, kScreenRows);
  const int new_column = std::clamp(column, 1, kScreenColumns);
  // A visible cursor that moves is a change to show; a hidden one is not.
  if (cursor_shown_ && (new_row != row_ || new_column != column_)) ++version_;
  row_ = new_row;
  column_ = new_column;
}

void TextScreen::ShowCursor(bool shown) {
  if (shown == cursor_shown_) return;
  cursor_shown_ = shown;
  ++version_;
}

Cell& TextScreen::CellAt(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

const Cell& TextScreen::At(int row, int column) const {
  assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns);
  return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

std::string TextScreen::Text(int row, int first_column, int last_column) const {
  std::string text;
  for (int c = first_column; c <= last_column; ++c) text.push_back(static_cast<char>(At(row, c).ch));
  return text;
}

void TextScreen::LineBreak() {
  if (cursor_shown_) ++version_;
  column_ = 1;
  if (row_ < kLastScrollingRow) {
    ++row_;
    return;
  }
  // Rows 1..24 move up one; the status row below them stays put.
  std::copy(cells_.begin() + kScreenColumns, cells_.begin() + kLastScrollingRow * kScreenColumns,
            cells_.begin());
  std::fill(cells_.begin() + (kLastScrollingRow - 1) * kScreenColumns,
            cells_.begin() + kLastScrollingRow * kScreenColumns, Cell{' ', fg_, bg_});
  row_ = kLastScrollingRow;
  ++version_;
}

void TextScreen::PutChar(unsigned char c) {
  Cell& cell = CellAt(row_, column_);
  const Cell written{c, fg_, bg_};
  // Rewriting what is already there (a clock that has not moved) is no change to show.
  // A visible cursor moves on with every character, which is a change to show.
  if (!(cell == written) || cursor_shown_) {
    cell = written;
    ++version_;
  }
  if (column_ == kScreenColumns) {
    LineBreak();
  } else {
    ++column_;
  }
}

void TextScreen::PrintText(std::string_view text, bool line_break) {
  const int room = kScreenColumns - column_ + 1;
  if (static_cast<int>(text.size()) > room && column_ != 1) LineBreak();
  for (char c : text) PutChar(static_cast<unsigned char>(c));
  if (line_break) LineBreak();
}

void TextScreen::PrintNumber(double value, bool line_break) {
  PrintText(FormatNumber(value), line_break);
}

void TextScreen::PrintNumberFormatted(double value) { PrintText(FormatNumberField(value), false); }

std::string FormatNumber(double value) {
  std::string digits;
  const double magnitude = std::fabs(value);
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
    digits = std::to_string(static_cast<long long>(magnitude));
  } else {
    // Seven significant digits and no leading zero, as the PC's BASIC showed them.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", magnitude);
    digits = buffer;
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  }
  return std::string(value < 0 ? "-" : " ") + digits + " ";
}

std::string FormatNumberField(double value) {
  const long long whole = std::llround(value);
  std::string digits = std::to_string(whole);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), ' ');
  return digits;
}

}  // namespace veka
