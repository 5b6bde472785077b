#pragma once

#include "core/tables.h"

namespace veka {

// The code strings and symbols of the seven character lessons.
void LoadLessonTables(Tables& tables);

}  // namespace veka
