#include "setup/setup_menu.h"

namespace veka {

// Not built yet: returns straight to the menu that called it.
void SetupMenu(App& /*app*/) {}

}  // namespace veka
