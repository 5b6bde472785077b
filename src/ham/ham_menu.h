#pragma once

#include "core/app.h"

namespace veka {

// Runs the amateur radio practice and returns when the user leaves it.
void HamMenu(App& app);

}  // namespace veka
