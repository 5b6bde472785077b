#pragma once

#include "core/app.h"

namespace veka {

// Tells the user that tests cannot be timed without a working clock; returns on F1.
void ClockScreen(App& app);

}  // namespace veka
