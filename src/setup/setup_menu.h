#pragma once

#include "core/app.h"

namespace veka {

// Runs the setup menu and returns when the user leaves it.
void SetupMenu(App& app);

}  // namespace veka
