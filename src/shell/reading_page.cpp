/*
 * Prints each line of a page at its own row and column.
 */
#include "shell/reading_page.h"

namespace veka {

void PrintPageLines(App& app, const std::vector<PageLine>& lines) {
  for (const PageLine& line : lines) app.services.PrintAt(line.row, line.column, line.text);
}

}  // namespace veka
