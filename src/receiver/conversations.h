#pragma once

#include "core/app.h"

namespace veka {

// What a found frequency carries. Each plays until the frequency goes quiet and then returns;
// F1, F5 or F6 read by a key check cut it short with ReceptionAbandoned.
void ContestQso(App& app);
// The calling station of a standard conversation sends at the user's own pitch.
void StandardQso(App& app, double users_pitch);
void TuneUpCarrier(App& app, double users_pitch);

// A wait of the given number of counting steps, with no keys read and nothing drawn.
void CountDelay(App& app, int steps);
// The silence between two calls of a station.
void PauseBetweenCalls(App& app);

}  // namespace veka
