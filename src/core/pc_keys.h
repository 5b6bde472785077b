#pragma once

#include <chrono>

#include "core/key_token.h"

namespace veka {

// Escape and then a digit within this time is F1..F10 (Escape 1 is F1, Escape 0 is F10), for the
// keys a terminal or a browser keeps for itself; a lone Escape is given once the time is up.
inline constexpr std::chrono::milliseconds kEscapeDigitWindow{1000};

// The modifier held with a function or cursor key, as the PC's keyboard told them apart. When
// several are held, Alt counts before Ctrl and Ctrl before Shift, as the BIOS checked them.
enum class KeyModifier { kNone, kShift, kCtrl, kAlt };

// The one modifier that counts when these are held.
constexpr KeyModifier StrongestModifier(bool shift, bool ctrl, bool alt) {
  if (alt) return KeyModifier::kAlt;
  if (ctrl) return KeyModifier::kCtrl;
  return shift ? KeyModifier::kShift : KeyModifier::kNone;
}

// F1..F12 with a modifier, as the PC gave them: F1..F10 alone are the one-byte function keys,
// everything else is 0 and a scan code (Shift+F1 84, Ctrl+F1 94, Alt+F1 104, F11 133, F12 134 ...).
// Empty for n outside 1..12.
KeyToken PcFunctionKey(int n, KeyModifier modifier);

// A cursor or editing key (kUpArrow, kHomeKey, kInsertKey ...) with a modifier: Ctrl and Alt give
// their own scan codes (Ctrl+Left 115, Ctrl+Up 141 ...), Shift gives the key itself.
KeyToken PcCursorKey(unsigned char scan_code, KeyModifier modifier);

}  // namespace veka
