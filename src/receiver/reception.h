#pragma once

#include "core/app.h"

namespace veka {

// Clears the echo window, shows the reception legend and plays what is on the frequency until it
// goes quiet. F1, F5 or F6 read during it end it early with ReceptionAbandoned.
void StartReception(App& app, double users_pitch);

}  // namespace veka
