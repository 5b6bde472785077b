#pragma once

#include <memory>
#include <string>

#include "platform/terminal/shift_source.h"

namespace veka {

// The keyboard of the X display in DISPLAY, through libX11 loaded at run time (so the program
// needs no X libraries where there is no X). Kept from the server's events where libXi and the
// server allow; otherwise asked for when the keyboard extension tells of a change, and at each
// reading while a modifier key is held. Nullptr with a plain-words reason where there is no
// display to ask.
std::unique_ptr<ShiftSource> OpenX11Shift(std::string& why_not);

}  // namespace veka
