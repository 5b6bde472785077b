/*
 * Plays rounds of tuning carriers until a draw ends them with silence or a standard contact. A
 * round may also lead to some Vs and then a fresh round, so only the draws, or a key caught by
 * KeyCheck, limit how long this lasts.
 */
#include "receiver/conversations.h"
#include "receiver/receiver_panel.h"
#include "receiver/text_sending.h"

namespace veka {

namespace {

constexpr int kCarrierLengths = 80;
constexpr int kShortestCarrierTicks = 20;
constexpr double kCarrierGapTicks = 10;

enum class AfterTuning { kStandardQso, kTuneAgain, kQuiet };

// Someone keys a carrier a few times to tune up, on whatever pitch the keyer has now.
AfterTuning KeyCarriers(App& app) {
  Services& s = app.services;
  const int length = s.Draw(kCarrierLengths) + kShortestCarrierTicks;
  const int carriers = s.Draw(5) + 1;
  const int after = s.Draw(5);
  const int needle = s.Draw(3) + 1;
  ShowNeedle(app, needle);
  for (int i = 0; i < carriers; ++i) {
    s.Tone(app.settings.Pitch, length);
    s.Pause(kCarrierGapTicks);
    KeyCheck(app);
  }
  // A draw of 0 means silence, 1 another round and anything higher a contact.
  if (after >= 2) return AfterTuning::kStandardQso;
  if (after == 1) return AfterTuning::kTuneAgain;
  return AfterTuning::kQuiet;
}

}  // namespace

void TuneUpCarrier(App& app, double users_pitch) {
  for (;;) {
    switch (KeyCarriers(app)) {
      case AfterTuning::kStandardQso:
        StandardQso(app, users_pitch);
        return;
      case AfterTuning::kTuneAgain: {
        const int vees = app.services.Draw(5);
        // A draw of 0 sends no V, and the next carriers follow directly.
        SendText(app, "V", vees);
        break;
      }
      case AfterTuning::kQuiet:
        return;
    }
  }
}

}  // namespace veka
