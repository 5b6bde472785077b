#pragma once

#include "core/app.h"

namespace veka {

// The eight reading pages of the first lesson; each goes on with F1 alone.
void LessonOne(App& app);

// The frame and the two heading lines every page of the first lesson starts with.
void LessonHeader(App& app);

}  // namespace veka
