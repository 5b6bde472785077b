#pragma once

#include "core/app.h"

namespace veka {

// Lesson 2: twenty-five levels of telling a dit from a dah by ear, then a score. It borrows the
// keyer's lengths and gives the user's back however it is left.
void SoundRecognition(App& app);

}  // namespace veka
