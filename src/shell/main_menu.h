#pragma once

#include "core/app.h"

namespace veka {

// The hub of the program; returns only when entry 0 ends the program.
void MainMenu(App& app);

}  // namespace veka
