#pragma once

#include <string>

#include "core/app.h"

namespace veka {

// The steps the lessons and tests of the course share.

// The course's pause between steps: 25 ticks of silence and one more.
void LessonPause(App& app);

// Reads one key token and throws it away; true when it was F1, which ends the lesson.
[[nodiscard]] bool F1Check(App& app);

// Draws one of the five feedback texts for a right or a wrong answer.
const std::string& DrawFeedback(App& app, bool right);

}  // namespace veka
