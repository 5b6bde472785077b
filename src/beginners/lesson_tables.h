#pragma once

#include <string>

#include "core/tables.h"

namespace veka {

// Lessons 3 to 9 are the rows 1 to 7 of the two lesson tables.
inline constexpr int kFirstCharacterLesson = 3;
inline constexpr int kLastCharacterLesson = 9;
inline constexpr int kLessonRows = kLastCharacterLesson - kFirstCharacterLesson + 1;
// Each row has room for ten characters; the slots past a lesson's count hold symbol 0.
inline constexpr int kLessonSlots = 10;

// The code strings and symbols of the seven character lessons.
void LoadLessonTables(Tables& tables);

// How many characters the lesson row teaches (4 to 10).
int LessonCharacterCount(const Tables& tables, int row);
// The symbol index of a slot 1..10 of a row, 0 past the count.
int LessonSymbol(const Tables& tables, int row, int slot);
// The dit/dah code string of a slot, empty past the count.
const std::string& LessonCode(const Tables& tables, int row, int slot);

}  // namespace veka
