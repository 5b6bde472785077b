#pragma once

#include <string_view>

#include "core/key_token.h"

namespace veka {

// The PC key token for a key code the terminal library decoded (KEY_F(1), KEY_UP, ...), with the
// modifiers the code carries: F13 and up are the function keys with Shift, Ctrl, Ctrl+Shift, Alt
// and Alt+Shift, twelve each, as xterm-like terminals describe them, and codes beyond KEY_MAX are
// looked up by their name. Empty for keys the PC did not have and for codes that are not keys
// (KEY_RESIZE).
KeyToken TokenForCursesKey(int key_code);

// A modified cursor key by the name the terminal library gives it: the capability name of the key
// ("kLFT", "kUP", "kHOM" ...) and a digit for its modifiers (2 Shift, 3 Alt, 5 Ctrl, and the
// sums of those bits plus one). Empty for any other name.
KeyToken TokenForCursesKeyName(std::string_view name);

}  // namespace veka
