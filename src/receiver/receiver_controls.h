#pragma once

#include "core/app.h"
#include "core/key_token.h"

namespace veka {

// Where the dial stands and how far the next station is.
struct DialState {
  int phase = 1;
  int step_count = 0;
  int station_target = 1;
};

// 1..10 counted steps to the next station.
int DrawStationTarget(App& app);

// Hums (or stays silent with the limiter on) until a key arrives; F2, F3, F4 and other keys are
// handled here. Returns the F1, F5 or F6 key that ends the idle state.
KeyToken IdleUntilControlKey(App& app);

// One step for F5, steps until a station is found for F6. True when a station was found, which
// also sets the distance to the one after it.
bool Tune(App& app, DialState& dial, const KeyToken& tuning_key);

}  // namespace veka
