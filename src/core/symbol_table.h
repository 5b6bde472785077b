#pragma once

#include <string_view>

namespace veka {

inline constexpr int kSymbolCount = 46;
inline constexpr int kLastLetter = 26;
inline constexpr int kFirstDigit = 27;
inline constexpr int kLastDigit = 36;
inline constexpr int kErrorSymbol = 41;
inline constexpr int kLastSoundingSymbol = 45;
inline constexpr int kBlankSymbol = 46;

// The display name ("A", "(AR)", " ") of symbol 1..46.
std::string_view SymbolName(int index);
// The code string of "." and "-" (a blank for the blank symbol).
std::string_view SymbolCode(int index);
// The symbol whose display name is exactly name, or 0.
int SymbolIndexOfName(std::string_view name);
// The symbol a typed character stands for (letters in either case), or 0.
int SymbolIndexOfChar(char c);

}  // namespace veka
