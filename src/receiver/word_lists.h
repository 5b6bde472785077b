#pragma once

#include "core/tables.h"

namespace veka {

// The operators, rigs, antennas, places and weather words the stations talk about.
void LoadReceiverWordLists(Tables& tables);

}  // namespace veka
