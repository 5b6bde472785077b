/*
 * Holds the fixed list of symbols and looks it up both ways: from a number to its name or code,
 * and from a name or typed character to its number. Numbers count from 1, which leaves 0 free to
 * mean not found.
 */
#include "core/symbol_table.h"

#include <array>
#include <cassert>

namespace veka {

namespace {

struct Symbol {
  std::string_view name;
  std::string_view code;
};

// The order is part of the contract: "0" must stay 27th, since the call sign drill adds a drawn 0
// to 9 to that number, and the letters must stay 1 to 26.
constexpr std::array<Symbol, kSymbolCount> kSymbols = {{
    {"A", ".-"},     {"B", "-..."},   {"C", "-.-."},   {"D", "-.."},     {"E", "."},
    {"F", "..-."},   {"G", "--."},    {"H", "...."},   {"I", ".."},      {"J", ".---"},
    {"K", "-.-"},    {"L", ".-.."},   {"M", "--"},     {"N", "-."},      {"O", "---"},
    {"P", ".--."},   {"Q", "--.-"},   {"R", ".-."},    {"S", "..."},     {"T", "-"},
    {"U", "..-"},    {"V", "...-"},   {"W", ".--"},    {"X", "-..-"},    {"Y", "-.--"},
    {"Z", "--.."},   {"0", "-----"},  {"1", ".----"},  {"2", "..---"},   {"3", "...--"},
    {"4", "....-"},  {"5", "....."},  {"6", "-...."},  {"7", "--..."},   {"8", "---.."},
    {"9", "----."},  {".", ".-.-.-"}, {",", "--..--"}, {"?", "..--.."},  {"/", "-..-."},
    {"ERROR", "........"}, {"(AR)", ".-.-."}, {"(AS)", ".-..."}, {"(SK)", "...-.-"},
    {"(BT)", "-...-"}, {" ", " "},
}};

const Symbol& SymbolAt(int index) {
  // A 0 from a failed lookup must not be passed on to here.
  assert(index >= 1 && index <= kSymbolCount);
  return kSymbols[static_cast<std::size_t>(index - 1)];
}

}  // namespace

std::string_view SymbolName(int index) { return SymbolAt(index).name; }
std::string_view SymbolCode(int index) { return SymbolAt(index).code; }

int SymbolIndexOfName(std::string_view name) {
  for (int i = 1; i <= kSymbolCount; ++i) {
    if (SymbolAt(i).name == name) return i;
  }
  return 0;
}

int SymbolIndexOfChar(char c) {
  // Names are stored in capitals and matched exactly, so 'q' is looked up as "Q".
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return SymbolIndexOfName(std::string_view(&c, 1));
}

}  // namespace veka
