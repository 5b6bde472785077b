/*
 * Draws a framed notice that tests cannot be timed, then holds it until WaitForF1 returns,
 * changing no settings.
 */
#include "advanced/clock_screen.h"

#include "core/frame.h"

namespace veka {

void ClockScreen(App& app) {
  Services& s = app.services;
  s.ClearScreen();
  DrawFrame(app);
  s.PrintAt(10, 24, "Your System Clock Is Not Working");
  s.PrintAt(11, 20, "Your Tests Cannot Be Timed By The Computer");
  s.PrintAt(15, 22, "Hit The F1 Key To Return To The Menu");
  WaitForF1(app);
}

}  // namespace veka
