/*
 * Turns function keys into dial movement while no station is heard. IdleUntilControlKey hums,
 * deals with the limiter and display keys itself and hands back the key that ends the idle state;
 * Tune then moves the dial with that key. The caller keeps one DialState across calls, so counted
 * steps add up over separate F5 presses.
 */
#include "receiver/receiver_controls.h"

#include "receiver/receiver_keys.h"
#include "receiver/receiver_panel.h"

namespace veka {

namespace {

constexpr int kStationTargets = 10;
constexpr double kHumPitch = 37;
constexpr double kNoiseTicks = 1;
constexpr int kNoiseTicksPerScanStep = 10;
constexpr double kChirpHighPitch = 80;
constexpr double kChirpLowPitch = 50;
constexpr double kChirpTicks = 1;

void Hum(App& app) { app.services.Tone(app.settings.NoisePitch, kNoiseTicks); }

void ToggleLimiter(App& app) {
  Settings& s = app.settings;
  // The noise pitch itself is the limiter's state; there is no separate flag.
  s.NoisePitch = s.NoisePitch == kSilence ? kHumPitch : kSilence;
  ShowLimiterFromNoise(app);
}

void ToVisualMode(App& app) {
  ShowVisualModeLabel(app);
  app.settings.DisplayCharacters = WordFlag::Yes();
  app.settings.VisualMode = 1;
  DrawVisualWindow(app);
}

void ToAudioMode(App& app) {
  ShowAudioModeLabel(app);
  app.settings.DisplayCharacters = WordFlag::No();
  app.settings.VisualMode = 0;
  EraseVisualWindow(app);
}

void Chirp(App& app) {
  app.services.Tone(kChirpHighPitch, kChirpTicks);
  app.services.Tone(kChirpLowPitch, kChirpTicks);
}

// Moves the dial one column; every second move is a counted step. True when the counted steps
// reach the station.
bool MoveDial(App& app, DialState& dial) {
  // A fresh dial with a target of 3 finds its station on the sixth move, since moves 2, 4 and 6
  // are the counted ones.
  if (dial.phase == 1) {
    ShowDial(app, 2);
    dial.phase = 2;
    return false;
  }
  ShowDial(app, 1);
  dial.phase = 1;
  ++dial.step_count;
  if (dial.step_count != dial.station_target) return false;
  dial.step_count = 0;
  dial.station_target = DrawStationTarget(app);
  return true;
}

}  // namespace

int DrawStationTarget(App& app) { return app.services.Draw(kStationTargets) + 1; }

KeyToken IdleUntilControlKey(App& app) {
  for (;;) {
    KeyToken key;
    do {
      Hum(app);
      key = app.services.ReadKey();
    } while (key.empty());
    // A reception that ended by itself leaves ANL lit, so the first key afterwards makes the sign
    // match the noise again.
    ShowLimiterFromNoise(app);
    switch (key.FunctionKeyNumber()) {
      case kPullThePlugKey:
      case kTuneKey:
      case kScanKey:
        return key;
      case kNoiseLimiterKey:
        ToggleLimiter(app);
        break;
      case kVisualModeKey:
        // Drawing the window again would blank column 40 of the echoed text.
        if (app.settings.VisualMode == 0) ToVisualMode(app);
        break;
      case kAudioModeKey:
        ToAudioMode(app);
        break;
      default:
        break;
    }
  }
}

bool Tune(App& app, DialState& dial, const KeyToken& tuning_key) {
  ShowNeedle(app, kNeedleAtRest);
  for (;;) {
    if (MoveDial(app, dial)) return true;
    Chirp(app);
    if (tuning_key.FunctionKeyNumber() != kScanKey) return false;
    for (int i = 0; i < kNoiseTicksPerScanStep; ++i) Hum(app);
  }
}

}  // namespace veka
