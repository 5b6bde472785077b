#pragma once

#include "core/key_token.h"

namespace veka {

// The PC key token for a key code the terminal library decoded (KEY_F(1), KEY_UP, ...); empty
// for keys the PC did not have and for codes that are not keys (KEY_RESIZE).
KeyToken TokenForCursesKey(int key_code);

}  // namespace veka
