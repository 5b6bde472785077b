#pragma once

#include "core/key_token.h"
#include "platform/web/page_bridge.h"

namespace veka {

// What keyboard.js reports: a typed character (its Unicode code point; Enter, Backspace, Tab and
// Escape as their PC codes), a function key F1..F12, or a cursor or editing key by its PC scan
// code, each with the modifiers held (bits of kPageShift, kPageCtrl, kPageAlt).
enum PageKeyKind : int { kPageCharacter = 1, kPageFunctionKey = 2, kPageCursorKey = 3 };
enum PageModifier : int { kPageShift = 1, kPageCtrl = 2, kPageAlt = 4 };

// The PC's token for that key, or an empty one for a character the PC did not have.
KeyToken TokenOfPageKey(const page::KeyRecord& record);

}  // namespace veka
