#include "receiver/receiver.h"

#include <string>

#include "core/settings.h"
#include "receiver/reception.h"
#include "receiver/receiver_controls.h"
#include "receiver/receiver_panel.h"
#include "receiver/text_sending.h"

namespace veka {

namespace {

// The stations lend the keyer their own sound and the window its echo; whichever way the
// receiver is left, the user gets back what was set before. The limiter state stays as it is.
class ReceiverVisit {
 public:
  explicit ReceiverVisit(App& app)
      : app_(app),
        display_characters_(app.settings.DisplayCharacters),
        keyer_(SaveKeyer(app.settings)) {
    app.settings.DisplayCharacters = WordFlag::No();
    app.settings.VisualMode = 0;
  }
  ReceiverVisit(const ReceiverVisit&) = delete;
  ReceiverVisit& operator=(const ReceiverVisit&) = delete;
  ~ReceiverVisit() {
    RestoreKeyer(app_.settings, keyer_);
    app_.settings.DisplayCharacters = display_characters_;
    app_.settings.VisualMode = 0;
  }

  double users_pitch() const { return keyer_.Pitch; }

 private:
  App& app_;
  WordFlag display_characters_;
  KeyerSettings keyer_;
};

enum class State { kIdle, kTuning, kReceiving, kLeaving };

struct Next {
  State state;
  KeyToken key;
};

void ShowIdle(App& app) {
  ShowIdleLegend(app);
  ShowNeedle(app, kNeedleAtRest);
}

Next Idle(App& app) {
  KeyToken key = IdleUntilControlKey(app);
  if (key.IsF1()) return {State::kLeaving, {}};
  return {State::kTuning, std::move(key)};
}

Next Tuning(App& app, DialState& dial, const KeyToken& key) {
  if (Tune(app, dial, key)) return {State::kReceiving, {}};
  return {State::kIdle, {}};
}

// A key that cut the reception short is handled as in the idle state; the reception legend and
// the last station's sound stay until a reception ends by itself.
Next Receiving(App& app, double users_pitch) {
  try {
    StartReception(app, users_pitch);
  } catch (const ReceptionAbandoned& abandoned) {
    ShowLimiterFromNoise(app);
    if (abandoned.key().IsF1()) return {State::kLeaving, {}};
    return {State::kTuning, abandoned.key()};
  }
  ShowIdle(app);
  return {State::kIdle, {}};
}

void Leave(App& app) {
  PlayUnplugAnimation(app);
  app.services.ClearScreen();
}

}  // namespace

void Receiver(App& app) {
  app.services.ClearScreen();
  ReceiverVisit visit(app);
  DrawReceiverPanel(app);
  DialState dial;
  dial.station_target = DrawStationTarget(app);
  ShowIdle(app);
  Next next{State::kIdle, {}};
  for (;;) {
    switch (next.state) {
      case State::kIdle:
        next = Idle(app);
        break;
      case State::kTuning:
        next = Tuning(app, dial, next.key);
        break;
      case State::kReceiving:
        next = Receiving(app, visit.users_pitch());
        break;
      case State::kLeaving:
        Leave(app);
        return;
    }
  }
}

}  // namespace veka
