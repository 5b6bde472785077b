/*
 * Works out positions and text for the terminal without drawing anything. One part centres the PC
 * screen or reports that it does not fit; the other builds the message for that case, passing each
 * paragraph through the word wrapper and cutting the result to the rows there are. Nothing is kept
 * between calls, so a new size just needs a new call.
 */
#include "platform/terminal/screen_layout.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "core/text_screen.h"

namespace veka {

namespace {

// Paragraphs of the message; an empty one leaves a blank line.
std::vector<std::string> MessageParagraphs(int rows, int columns) {
  return {
      "VEKA needs a terminal of at least " + std::to_string(kScreenColumns) + " columns and " +
          std::to_string(kScreenRows) + " rows; this one has " + std::to_string(columns) +
          " columns and " + std::to_string(rows) + " rows.",
      "Please make the window larger. VEKA goes on running and shows its screen again as soon "
      "as it fits.",
      "",
      "Where the terminal takes F1 or F10 for itself, press Escape and then a digit: "
      "1..9 for F1..F9, 0 for F10.",
  };
}

}  // namespace

ScreenPlacement PlaceScreen(int terminal_rows, int terminal_columns) {
  ScreenPlacement placement;
  if (terminal_rows < kScreenRows || terminal_columns < kScreenColumns) return placement;
  placement.fits = true;
  // An odd spare row or column goes below or to the right: 30 rows leave 2 above and 3 below.
  placement.top = (terminal_rows - kScreenRows) / 2;
  placement.left = (terminal_columns - kScreenColumns) / 2;
  return placement;
}

std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  // A width of 0 would keep the cutting loop below running forever, since it would erase nothing
  // from the word.
  if (width <= 0) return lines;
  const std::size_t room = static_cast<std::size_t>(width);
  std::istringstream words(text);
  std::string word;
  std::string line;
  while (words >> word) {
    // With room for 4, "abcdefghij" becomes "abcd" and "efgh", and "ij" goes on as an ordinary
    // word that others may follow. A line already begun is pushed first to keep the order.
    while (word.size() > room) {
      if (!line.empty()) lines.push_back(std::exchange(line, ""));
      lines.push_back(word.substr(0, room));
      word.erase(0, room);
    }
    if (word.empty()) continue;
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= room) {
      line += " " + word;
    } else {
      lines.push_back(std::exchange(line, word));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> TooSmallMessage(int terminal_rows, int terminal_columns) {
  // A margin of one column each side where there is room for it.
  const int width = terminal_columns > 20 ? terminal_columns - 2 : terminal_columns;
  std::vector<std::string> lines;
  for (const std::string& paragraph : MessageParagraphs(terminal_rows, terminal_columns)) {
    // Wrapping an empty text yields no lines, so the blank one is added here.
    if (paragraph.empty()) {
      lines.emplace_back();
      continue;
    }
    for (std::string& line : WrapWords(paragraph, width)) lines.push_back(std::move(line));
  }
  // Only ever shortens the list; a negative row count is raised to 0 before the cast, which would
  // otherwise make it huge.
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(terminal_rows, 0))));
  return lines;
}

}  // namespace veka
