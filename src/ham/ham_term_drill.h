#pragma once

#include "core/app.h"

namespace veka {

// Sends 25 random amateur radio terms in a grid of five by five; returns on F1.
void HamTermDrill(App& app);

}  // namespace veka
