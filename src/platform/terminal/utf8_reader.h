#pragma once

#include <cstdint>
#include <optional>

namespace veka {

// Turns the bytes a terminal sends into characters, one byte at a time. A byte that cannot
// belong where it stands (ff, a lone continuation, the overlong c0 80, the surrogate ed a0 80)
// costs only itself and the unfinished sequence it broke: the byte after it is read afresh, so
// one bad byte never eats the keys behind it.
class Utf8Reader {
 public:
  // The character this byte completes, if it completes one.
  std::optional<char32_t> Take(std::uint8_t byte);

 private:
  void Starts(std::uint8_t byte);

  char32_t partial_ = 0;
  int missing_ = 0;
  // The range the next continuation byte must fall in: narrower after e0, ed, f0 and f4, which is
  // what keeps overlong forms, surrogates and values beyond U+10FFFF out.
  std::uint8_t next_low_ = 0x80;
  std::uint8_t next_high_ = 0xBF;
};

}  // namespace veka
