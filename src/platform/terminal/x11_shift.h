#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/terminal/shift_source.h"

namespace veka {

// The X key codes of the modifier keys, 0 where the keyboard has none.
struct X11ModifierKeys {
  int left_shift = 0;
  int right_shift = 0;
  std::array<int, 2> control{};
  // Alt, Meta and AltGr all count as Alt.
  std::array<int, 5> alt{};
};

// The PC shift bits from the X key vector (a bit per key code), the modifier key codes and the
// locked modifiers (Caps Lock is the lock mask, Num Lock by custom mod2).
std::uint16_t PcBitsFromX11(const std::array<char, 32>& key_vector, const X11ModifierKeys& keys,
                            unsigned locked_modifiers);

// The keyboard of the X display in DISPLAY, through libX11 loaded at run time (so the program
// needs no X libraries where there is no X). Nullptr with a plain-words reason otherwise.
std::unique_ptr<ShiftSource> OpenX11Shift(std::string& why_not);

}  // namespace veka
