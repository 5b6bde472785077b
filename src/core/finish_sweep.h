#pragma once

#include "core/app.h"

namespace veka {

// The run of tones that closes a timed test, a page of a text file or a drill.
void FinishSweep(App& app);

}  // namespace veka
