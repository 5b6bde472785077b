#pragma once

#include "core/app.h"

namespace veka {

// Tables, settings and colours as the program has them before its title screen.
void InitializeProgramState(App& app);
// The whole program: start-up, the title screen and the main menu, until entry 0 ends it.
void StartUp(App& app);
// The end of the program: the screen is cleared; main() gives the terminal back.
void ExitProgram(App& app);

}  // namespace veka
