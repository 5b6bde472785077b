#include "receiver/receiver.h"

namespace veka {

// Not built yet: returns straight to the menu that called it.
void Receiver(App& /*app*/) {}

}  // namespace veka
