#pragma once

#include "core/app.h"

namespace veka {

// A blank screen to type notes on, with the time and date running below; F1 leaves it.
void NotePad(App& app);

}  // namespace veka
