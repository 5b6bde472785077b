#include "beginners/lesson_tables.h"

#include <array>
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

// One lesson in teaching order: the count, then each slot's symbol and code string.
struct LessonRow {
  int count;
  std::array<int, kLessonSlots> symbols;
  std::array<const char*, kLessonSlots> codes;
};

constexpr std::array<LessonRow, kLessonRows> kLessons = {{
    {7, {5, 20, 9, 13, 19, 15, 8}, {".", "-", "..", "--", "...", "---", "...."}},
    {7, {1, 14, 4, 2, 10, 21, 22}, {".-", "-.", "-..", "-...", ".---", "..-", "...-"}},
    {6, {7, 23, 18, 3, 11, 26}, {"--.", ".--", ".-.", "-.-.", "-.-", "--.."}},
    {6, {6, 17, 16, 24, 25, 12}, {"..-.", "--.-", ".--.", "-..-", "-.--", ".-.."}},
    {10,
     {28, 29, 30, 31, 32, 33, 34, 35, 36, 27},
     {".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.", "-----"}},
    {4, {37, 38, 39, 40}, {".-.-.-", "--..--", "..--..", "-..-."}},
    {5, {41, 42, 43, 44, 45}, {"........", ".-.-.", ".-...", "...-.-", "-...-"}},
}};

}  // namespace

void LoadLessonTables(Tables& t) {
  // Slots past a lesson's count hold symbol 0 and no code.
  t.LessonSymbolTable = {};
  t.LessonCodeTable = {};
  for (const LessonRow& lesson : kLessons) {
    t.LessonSymbolTable.push_back(lesson.count);
    for (int slot = 0; slot < kLessonSlots; ++slot) {
      const auto at = static_cast<std::size_t>(slot);
      t.LessonSymbolTable.push_back(lesson.symbols[at]);
      t.LessonCodeTable.push_back(lesson.codes[at] == nullptr ? "" : lesson.codes[at]);
    }
  }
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
