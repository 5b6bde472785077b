#pragma once

#include "core/app.h"

namespace veka {

// The page of the Q signals heard most on the code bands.
void QSignals(App& app);

}  // namespace veka
