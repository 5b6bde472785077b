#pragma once

#include "core/app.h"

namespace veka {

// A tone sounds while the shift state differs from the one at the start; returns on F1.
void StraightKey(App& app);

}  // namespace veka
