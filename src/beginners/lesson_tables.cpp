#include "beginners/lesson_tables.h"

namespace veka {

void LoadLessonTables(Tables& t) {
  // Filled in with the character lessons.
  t.LessonCodeTable = {};
  t.LessonSymbolTable = {};
}

}  // namespace veka
