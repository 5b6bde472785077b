#include "advanced/advanced_menu.h"

namespace veka {

// Not built yet: returns straight to the menu that called it.
void AdvancedMenu(App& /*app*/) {}

}  // namespace veka
