#include "beginners/lesson_tables.h"

#include <cassert>

namespace veka {

namespace {

// A row of the symbol table is its count followed by its ten slots.
constexpr int kSymbolRowWidth = 1 + kLessonSlots;

void CheckPlace(int row, int slot) {
  assert(row >= 1 && row <= kLessonRows);
  assert(slot >= 1 && slot <= kLessonSlots);
  (void)row;
  (void)slot;
}

}  // namespace

void LoadLessonTables(Tables& t) {
  // Teaching order within each lesson; a count first, then the slots.
  t.LessonSymbolTable = {
      7,  5,  20, 9,  13, 19, 15, 8,  0,  0,  0,   // E T I M S O H
      7,  1,  14, 4,  2,  10, 21, 22, 0,  0,  0,   // A N D B J U V
      6,  7,  23, 18, 3,  11, 26, 0,  0,  0,  0,   // G W R C K Z
      6,  6,  17, 16, 24, 25, 12, 0,  0,  0,  0,   // F Q P X Y L
      10, 28, 29, 30, 31, 32, 33, 34, 35, 36, 27,  // 1 to 9, then 0
      4,  37, 38, 39, 40, 0,  0,  0,  0,  0,  0,   // . , ? /
      5,  41, 42, 43, 44, 45, 0,  0,  0,  0,  0,   // ERROR (AR) (AS) (SK) (BT)
  };
  t.LessonCodeTable = {
      ".",      "-",      "..",     "--",     "...",   "---",   "....",  "",      "",      "",
      ".-",     "-.",     "-..",    "-...",   ".---",  "..-",   "...-",  "",      "",      "",
      "--.",    ".--",    ".-.",    "-.-.",   "-.-",   "--..",  "",      "",      "",      "",
      "..-.",   "--.-",   ".--.",   "-..-",   "-.--",  ".-..",  "",      "",      "",      "",
      ".----",  "..---",  "...--",  "....-",  ".....", "-....", "--...", "---..", "----.", "-----",
      ".-.-.-", "--..--", "..--..", "-..-.",  "",      "",      "",      "",      "",      "",
      "........", ".-.-.", ".-...", "...-.-", "-...-", "",      "",      "",      "",      "",
  };
}

int LessonCharacterCount(const Tables& tables, int row) {
  CheckPlace(row, 1);
  return tables.LessonSymbolTable[(row - 1) * kSymbolRowWidth + 1];
}

int LessonSymbol(const Tables& tables, int row, int slot) {
  CheckPlace(row, slot);
  return tables.LessonSymbolTable[(row - 1) * kSymbolRowWidth + 1 + slot];
}

const std::string& LessonCode(const Tables& tables, int row, int slot) {
  CheckPlace(row, slot);
  return tables.LessonCodeTable[(row - 1) * kLessonSlots + slot];
}

}  // namespace veka
