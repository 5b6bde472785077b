#pragma once

#include "core/app.h"

namespace veka {

// The animated title, waiting for any key; also finds out whether the clock runs.
void TitleScreen(App& app);

}  // namespace veka
