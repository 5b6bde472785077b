/*
 * Small steps shared by the lessons: a fixed pause, a key check and a random feedback text.
 */
#include "beginners/lesson_steps.h"

namespace veka {

namespace {
constexpr double kPauseTicks = 25;
constexpr int kFeedbackTexts = 5;
}  // namespace

void LessonPause(App& app) { app.services.Pause(kPauseTicks); }

bool F1Check(App& app) { return app.services.ReadKey().IsF1(); }

const std::string& DrawFeedback(App& app, bool right) {
  // Draw gives 0 to 4; the messages are numbered from 1.
  const int number = app.services.Draw(kFeedbackTexts) + 1;
  return right ? app.tables.RightMessages[number] : app.tables.WrongMessages[number];
}

}  // namespace veka
