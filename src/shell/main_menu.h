#pragma once

#include "core/app.h"

namespace veka {

// How long the main menu waits for a key before it looks at the clock again: a displayed second
// changes at most this late.
inline constexpr double kClockLookTicks = 2;

// The hub of the program; returns only when entry 0 ends the program.
void MainMenu(App& app);

}  // namespace veka
