#pragma once

#include "core/app.h"

namespace veka {

// The help screen of main menu entry n (1..5), left with F1.
void HelpScreen(App& app, int n);

}  // namespace veka
