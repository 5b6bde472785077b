#pragma once

#include <cstdint>

namespace veka {

// A place the state of the modifier and lock keys can be read from, as PC shift bits.
class ShiftSource {
 public:
  virtual ~ShiftSource() = default;
  virtual std::uint16_t Read() = 0;
};

}  // namespace veka
