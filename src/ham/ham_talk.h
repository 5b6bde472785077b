#pragma once

#include "core/app.h"

namespace veka {

// Six pages that walk through a typical contact in Morse code.
void HamTalk(App& app);

}  // namespace veka
