#pragma once

#include "core/app.h"

namespace veka {

// Runs the advanced training and returns when the user leaves it.
void AdvancedMenu(App& app);

}  // namespace veka
