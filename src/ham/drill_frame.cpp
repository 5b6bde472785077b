/*
 * Gives the drills a common opening, stop check and ending on one status row.
 */
#include "ham/drill_frame.h"

#include <string>

#include "core/finish_sweep.h"
#include "core/frame.h"

namespace veka {

namespace {
constexpr int kStatusRow = 20;
constexpr int kFinishedColumn = 2;
// 35 + 8 + 35 makes 78 characters, columns 2 to 79, so both edge columns stay as they are.
constexpr int kFinishedMargin = 35;
constexpr double kOpeningPauseTicks = 30;
}  // namespace

void BeginDrill(App& app, std::string_view announcement, int column) {
  DrawFrame(app);
  ShowReturnToMenuPrompt(app);
  app.services.PrintAt(kStatusRow, column, announcement);
  app.services.Pause(kOpeningPauseTicks);
}

// A key other than F1 is used up and lost.
bool F1Pressed(App& app) { return app.services.ReadKey().IsF1(); }

void FinishDrill(App& app) {
  // Blanks on both sides cover the announcement whatever its length.
  const std::string margin(kFinishedMargin, ' ');
  app.services.PrintAt(kStatusRow, kFinishedColumn, margin + "Finished" + margin);
  FinishSweep(app);
  WaitForF1(app);
}

}  // namespace veka
