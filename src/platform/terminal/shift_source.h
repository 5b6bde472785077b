#pragma once

#include <cstdint>

namespace veka {

// A place the state of the modifier and lock keys can be read from, as PC shift bits.
class ShiftSource {
 public:
  virtual ~ShiftSource() = default;
  virtual std::uint16_t Read() = 0;
  // A descriptor that turns readable when the state may have changed, for a wait to sleep on; -1
  // for a source that can only be read, each reading asking anew.
  virtual int ChangeDescriptor() const { return -1; }
  // News already taken from that descriptor but not yet read: a wait must read again first.
  virtual bool HasNewsUnread() const { return false; }
};

}  // namespace veka
