#pragma once

#include "core/app.h"

namespace veka {

// The two welcome pages, each left with F1.
void Introduction(App& app);

}  // namespace veka
