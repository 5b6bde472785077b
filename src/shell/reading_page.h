#pragma once

#include <vector>

#include "core/app.h"

namespace veka {

// One line of a reading page, at its row and column.
struct PageLine {
  int row;
  int column;
  const char* text;
};

void PrintPageLines(App& app, const std::vector<PageLine>& lines);

}  // namespace veka
