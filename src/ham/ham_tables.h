#pragma once

#include "core/tables.h"

namespace veka {

// The call sign prefixes and the amateur radio terms of the drills.
void LoadHamTables(Tables& tables);

}  // namespace veka
