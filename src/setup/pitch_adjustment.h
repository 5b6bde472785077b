#pragma once

#include "core/app.h"

namespace veka {

// Raises and lowers the keyer's pitch and its step; returns on F1.
void PitchAdjustment(App& app);

}  // namespace veka
