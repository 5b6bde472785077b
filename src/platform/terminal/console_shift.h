#pragma once

#include <memory>

#include "platform/terminal/shift_source.h"

namespace veka {

// The PC shift bits from the Linux console's shift state (KG_* bits) and keyboard lock flags.
std::uint16_t PcBitsFromConsole(unsigned shift_state, unsigned lock_flags);

// The Linux console's own record of the keys, when fd is one of its terminals; else nullptr.
std::unique_ptr<ShiftSource> OpenConsoleShift(int fd);

}  // namespace veka
