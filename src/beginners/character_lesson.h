#pragma once

#include "core/app.h"

namespace veka {

// Lessons 3 to 9: each character of the lesson's group is named, played, and then picked out
// from three sounds until every one has been picked right once.
void CharacterLesson(App& app, int lesson);

}  // namespace veka
