#pragma once

#include "core/app.h"

namespace veka {

// Where the user goes after the element length screen.
enum class NextMenu {
  kSetupMenu,  // entry 0
  kMainMenu,   // F1 leaves the setup menu too
};

// Sets the lengths of dit, dah and the two silences, each shown as a bar.
NextMenu ElementLengths(App& app);
// Plays every symbol in table order with the current lengths until F1 stops it.
void CharacterParade(App& app);

}  // namespace veka
