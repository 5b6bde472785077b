/*
 * Converts between code page 437 and Unicode through one table, searched backwards for typed
 * characters and indexed directly for output.
 */
#include "core/cp437.h"

namespace veka {

namespace {
constexpr int kFirstBeyondAscii = 128;
}  // namespace

int Cp437OfTyped(char32_t character) {
  // ASCII gives -1 too, just like a character the code page lacks.
  if (character < kFirstBeyondAscii) return -1;
  for (int code = kFirstBeyondAscii; code < static_cast<int>(kCp437ToUnicode.size()); ++code) {
    if (kCp437ToUnicode[static_cast<std::size_t>(code)] == character) return code;
  }
  return -1;
}

std::string Cp437ToUtf8(unsigned char c) {
  const char32_t u = kCp437ToUnicode[c];
  std::string out;
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    // Two-byte form: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  for (char c : text) out += Cp437ToUtf8(static_cast<unsigned char>(c));
  return out;
}

}  // namespace veka
