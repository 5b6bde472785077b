/*
 * Prepares the screen for a found frequency, draws what it carries and plays that until it returns
 * or a key cuts it short.
 */
#include "receiver/reception.h"

#include <string>

#include "core/send_symbol.h"
#include "receiver/conversations.h"
#include "receiver/receiver_panel.h"

namespace veka {

namespace {

constexpr int kKindChances = 100;
constexpr int kLastContestChance = 20;
constexpr int kLastCarrierChance = 25;
constexpr double kSettleTicks = 1;

void ClearEchoWindow(App& app) {
  Services& s = app.services;
  // The stored line is emptied together with the screen, so the new reception does not continue
  // the old text.
  app.settings.EchoLine.clear();
  const std::string blanks(kEchoWidth, ' ');
  s.PrintAt(kEchoDoneRow, kEchoFirstColumn, blanks);
  s.PrintAt(kEchoWriteRow, kEchoFirstColumn, blanks);
  s.PlaceCursor(kReceptionRow, kReceptionColumn);
}

}  // namespace

void StartReception(App& app, double users_pitch) {
  Services& s = app.services;
  if (app.settings.VisualMode == 1) ClearEchoWindow(app);
  ShowReceptionLegend(app);
  // Of 100 chances, 1 to 20 give a contest, 21 to 25 a carrier and the other 75 a standard
  // conversation.
  const int kind = s.Draw(kKindChances) + 1;
  s.Silence(kSettleTicks);
  s.Silence(kSettleTicks);
  // A station on the frequency drowns the noise, limiter or not.
  ShowLimiter(app, true);
  // Needed in audio mode too, where ClearEchoWindow is skipped.
  s.PlaceCursor(kReceptionRow, kReceptionColumn);
  if (kind <= kLastContestChance) {
    ContestQso(app);
  } else if (kind <= kLastCarrierChance) {
    TuneUpCarrier(app, users_pitch);
  } else {
    StandardQso(app, users_pitch);
  }
}

}  // namespace veka
