#include "beginners/beginners_menu.h"

namespace veka {

// Not built yet: returns straight to the menu that called it.
void BeginnersMenu(App& /*app*/) {}

}  // namespace veka
