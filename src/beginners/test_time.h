#pragma once

#include "core/app.h"

namespace veka {

// Plays one random symbol of 1..range at a time and judges the character typed, with a running
// score, until F1. The range is 26 (the letters) or 40 (letters, digits and . , ? /).
void TestTime(App& app, int range);

}  // namespace veka
