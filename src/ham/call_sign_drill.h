#pragma once

#include "core/app.h"

namespace veka {

// Sends 25 random call signs in a grid of five by five; returns on F1.
void CallSignDrill(App& app);

}  // namespace veka
