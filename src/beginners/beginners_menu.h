#pragma once

#include "core/app.h"

namespace veka {

// Runs the beginners course and returns when the user leaves it.
void BeginnersMenu(App& app);

}  // namespace veka
