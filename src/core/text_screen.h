#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veka {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Rows 1..24 scroll; the last row never does.
inline constexpr int kLastScrollingRow = 24;

struct Cell {
  unsigned char ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The PC's text video memory and cursor. Texts are code page 437 bytes.
class TextScreen {
 public:
  TextScreen();

  void SetColors(int foreground, int background, int border);
  void ClearScreen();
  void PlaceCursor(int row, int column);
  void PrintText(std::string_view text, bool line_break);
  void PrintNumber(double value, bool line_break);
  void PrintNumberFormatted(double value);

  // Whether the cursor is to be seen (while a line is typed); the PC hid it otherwise.
  void ShowCursor(bool shown);
  bool CursorShown() const { return cursor_shown_; }

  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  int Border() const { return border_; }

  const Cell& At(int row, int column) const;
  // The characters of columns first..last of a row, as stored.
  std::string Text(int row, int first_column = 1, int last_column = kScreenColumns) const;

  // Grows whenever anything visible changes, so a back end can skip identical frames.
  std::uint64_t Version() const { return version_; }

 private:
  void LineBreak();
  void PutChar(unsigned char c);
  Cell& CellAt(int row, int column);

  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t fg_ = 7;
  std::uint8_t bg_ = 0;
  std::uint8_t border_ = 0;
  bool cursor_shown_ = false;
  std::uint64_t version_ = 0;
};

// How the PC prints a number: sign or blank, digits, one blank.
std::string FormatNumber(double value);
// The nearest whole number right-aligned in five columns.
std::string FormatNumberField(double value);

}  // namespace veka
