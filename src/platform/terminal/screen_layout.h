#pragma once

#include <string>
#include <vector>

namespace veka {

// Where the PC's 80x25 screen goes in a terminal of the given size.
struct ScreenPlacement {
  bool fits = false;
  // Terminal row and column (from 0) of the PC screen's top left cell, when it fits.
  int top = 0;
  int left = 0;
};

ScreenPlacement PlaceScreen(int terminal_rows, int terminal_columns);

// The message shown instead of the screen while the terminal is too small: the size needed,
// the size there is, and the Escape-digit hint, wrapped to the width and cut to the height.
std::vector<std::string> TooSmallMessage(int terminal_rows, int terminal_columns);

// Words of a text wrapped into lines of at most width characters (a longer word is cut).
std::vector<std::string> WrapWords(const std::string& text, int width);

}  // namespace veka
