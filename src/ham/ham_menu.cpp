#include "ham/ham_menu.h"

namespace veka {

// Not built yet: returns straight to the menu that called it.
void HamMenu(App& /*app*/) {}

}  // namespace veka
