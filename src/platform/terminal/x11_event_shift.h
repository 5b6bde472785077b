#pragma once

// Built only with the X headers (VEKA_HAVE_X11).
#include <memory>

#include "platform/terminal/shift_source.h"
#include "platform/terminal/x11_connection.h"

namespace veka {

// The shift state kept from the events the X server sends (XInput2 raw key events, which come
// whatever window has the focus, and the keyboard extension's lock changes), so a reading asks the
// server nothing. Takes the connection when the server and the machine offer both; otherwise
// leaves it and gives nullptr.
std::unique_ptr<ShiftSource> OpenX11EventShift(std::unique_ptr<X11Connection>& connection);

}  // namespace veka
