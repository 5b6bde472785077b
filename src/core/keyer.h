#pragma once

#include "core/app.h"

namespace veka {

// Every Morse sound goes through these, with the lengths and pitch of the settings at the
// moment each element starts.
void PlayDit(App& app);
void PlayDah(App& app);
void EndOfSymbol(App& app);
void PlaySymbol(App& app, int index);

}  // namespace veka
