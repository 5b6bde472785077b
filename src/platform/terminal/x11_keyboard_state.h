#pragma once

#include <array>
#include <cstdint>

namespace veka {

// The X key codes of the modifier keys, 0 where the keyboard has none.
struct X11ModifierKeys {
  int left_shift = 0;
  int right_shift = 0;
  std::array<int, 2> control{};
  // Alt, Meta and AltGr all count as Alt.
  std::array<int, 5> alt{};
};

// A bit per key code, as the X server reports the keys held.
using X11KeyVector = std::array<char, 32>;

// The PC shift bits from the X key vector, the modifier key codes and the locked modifiers (Caps
// Lock is the lock mask, Num Lock by custom mod2).
std::uint16_t PcBitsFromX11(const X11KeyVector& key_vector, const X11ModifierKeys& keys,
                            unsigned locked_modifiers);

// The keyboard as the X server last described it: a snapshot of the keys held, then each press
// and release since, and the locked modifiers. Each key code is kept apart, so letting go of one
// of two keys of the same meaning (both Alt keys) leaves the other held.
class X11KeyboardState {
 public:
  void Reset(const X11KeyVector& key_vector, unsigned locked_modifiers);
  void Press(int key_code) { Set(key_code, true); }
  void Release(int key_code) { Set(key_code, false); }
  void Lock(unsigned locked_modifiers) { locked_ = locked_modifiers; }

  std::uint16_t PcBits(const X11ModifierKeys& keys) const {
    return PcBitsFromX11(key_vector_, keys, locked_);
  }

 private:
  void Set(int key_code, bool down);

  X11KeyVector key_vector_{};
  unsigned locked_ = 0;
};

}  // namespace veka
