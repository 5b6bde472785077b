#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_screen.h"
#include "support/virtual_machine.h"

namespace veka::testing {

// The text of a row as a person reads it (box characters as Unicode).
std::string RowText(const TextScreen& screen, int row);
// length characters from row, column, as a person reads them.
std::string TextAt(const TextScreen& screen, int row, int column, int length);
// The whole screen, one line per row, trailing blanks kept.
std::string ScreenDump(const TextScreen& screen);

// "the text at row r, column c is ..." with the whole row shown when it is not.
::testing::AssertionResult HasTextAt(const TextScreen& screen, int row, int column,
                                     const std::string& utf8_text);
// Every cell of the row range blank (characters only).
::testing::AssertionResult RowsBlank(const TextScreen& screen, int first_row, int last_row,
                                     int first_column = 1, int last_column = kScreenColumns);

// The colours of a cell run equal to fg/bg.
::testing::AssertionResult HasColorsAt(const TextScreen& screen, int row, int column, int length,
                                       int fg, int bg);

// The menu entry drawn black on white, judged by the first cell of its row at column; -1 when
// none is, and a test failure when two are. entry_rows[n] is the row of entry n.
int HighlightedEntry(const TextScreen& screen, int column, const std::vector<int>& entry_rows);
// The same for entries standing on consecutive rows from first_row.
int HighlightedEntry(const TextScreen& screen, int column, int first_row, int entries);

// Tones as a readable timeline: "1000x1 -x1 1000x3 -x1" (silence written as "-").
std::string Timeline(const std::vector<LoggedTone>& tones);
// Sum of durations.
double TotalTicks(const std::vector<LoggedTone>& tones);
// The tones logged from index first on.
std::vector<LoggedTone> TonesFrom(const VirtualMachine& vm, std::size_t first);

}  // namespace veka::testing
