/*
 * Turns the cells of a screen into UTF-8 text and GoogleTest verdicts, and a tone log into strings
 * and sums. Screen text goes through TextAt, which converts it from code page 437, so RowText,
 * ScreenDump and HasTextAt work in the same form as a test's UTF-8 literals. Rows and columns
 * count from 1. The functions returning an AssertionResult leave the failing to their caller,
 * while HighlightedEntry reports a double highlight itself.
 */
#include "support/screen_text.h"

#include <sstream>

#include "core/cp437.h"

namespace veka::testing {

std::string TextAt(const TextScreen& screen, int row, int column, int length) {
  // The last column is inclusive: column 5 with length 3 reads columns 5 to 7. A run past the
  // right edge is cut there, so the result can be shorter than length.
  const int last = std::min(kScreenColumns, column + length - 1);
  return Cp437ToUtf8(screen.Text(row, column, last));
}

std::string RowText(const TextScreen& screen, int row) { return TextAt(screen, row, 1, kScreenColumns); }

std::string ScreenDump(const TextScreen& screen) {
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", row);
    dump += label + RowText(screen, row) + "|\n";
  }
  return dump;
}

namespace {
// Counts code points, so a column count works on box characters too.
int Utf8Length(const std::string& text) {
  int n = 0;
  // Continuation bytes (binary 10xxxxxx) add nothing, so a three-byte box character counts as one.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

::testing::AssertionResult HasTextAt(const TextScreen& screen, int row, int column,
                                     const std::string& utf8_text) {
  // One code point stands for one cell here. Expected text that would run over the right edge
  // fails, since what is read back is shorter.
  const std::string seen = TextAt(screen, row, column, Utf8Length(utf8_text));
  if (seen == utf8_text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at row " << row << ", column " << column << " expected \""
                                       << utf8_text << "\" but saw \"" << seen << "\"\nrow " << row
                                       << ": |" << RowText(screen, row) << "|\n"
                                       << ScreenDump(screen);
}

::testing::AssertionResult RowsBlank(const TextScreen& screen, int first_row, int last_row,
                                     int first_column, int last_column) {
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      // Colours play no part: a space on a coloured background still counts as blank.
      if (screen.At(row, column).ch != ' ') {
        return ::testing::AssertionFailure() << "row " << row << ", column " << column
                                             << " is not blank\n" << ScreenDump(screen);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult HasColorsAt(const TextScreen& screen, int row, int column, int length,
                                       int fg, int bg) {
  for (int c = column; c < column + length; ++c) {
    const Cell& cell = screen.At(row, c);
    if (cell.fg != fg || cell.bg != bg) {
      return ::testing::AssertionFailure() << "row " << row << ", column " << c << " has colours "
                                           << int{cell.fg} << " on " << int{cell.bg}
                                           << ", expected " << fg << " on " << bg;
    }
  }
  return ::testing::AssertionSuccess();
}

int HighlightedEntry(const TextScreen& screen, int column, const std::vector<int>& entry_rows) {
  constexpr int kHighlightBackground = 7;
  int found = -1;
  for (std::size_t entry = 0; entry < entry_rows.size(); ++entry) {
    if (screen.At(entry_rows[entry], column).bg != kHighlightBackground) continue;
    // EXPECT_EQ records the failure without leaving the loop, so with two highlights the later
    // entry is returned.
    EXPECT_EQ(found, -1) << "two entries highlighted";
    found = static_cast<int>(entry);
  }
  return found;
}

int HighlightedEntry(const TextScreen& screen, int column, int first_row, int entries) {
  std::vector<int> rows;
  for (int entry = 0; entry < entries; ++entry) rows.push_back(first_row + entry);
  return HighlightedEntry(screen, column, rows);
}

std::string Timeline(const std::vector<LoggedTone>& tones) {
  std::ostringstream out;
  bool first = true;
  for (const LoggedTone& t : tones) {
    if (!first) out << ' ';
    first = false;
    if (t.IsSilence()) {
      out << '-';
    } else {
      // Default stream formatting writes 1000.0 as 1000 and keeps six significant digits.
      out << t.frequency;
    }
    out << 'x' << t.duration;
  }
  return out.str();
}

double TotalTicks(const std::vector<LoggedTone>& tones) {
  double total = 0;
  for (const LoggedTone& t : tones) total += t.duration;
  return total;
}

std::vector<LoggedTone> TonesFrom(const VirtualMachine& vm, std::size_t first) {
  const auto& all = vm.tones();
  // Without this check, a start beyond the log would form an iterator past its end.
  if (first >= all.size()) return {};
  return {all.begin() + static_cast<long>(first), all.end()};
}

}  // namespace veka::testing
