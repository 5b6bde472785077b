#pragma once

#include "core/app.h"

namespace veka {

// Runs the simulated receiver and returns when the user leaves it.
void Receiver(App& app);

}  // namespace veka
