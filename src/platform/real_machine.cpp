/*
 * Open returns null and leaves the reason in why_not.
 */
#include "platform/real_machine.h"

namespace veka {

std::unique_ptr<RealMachine> RealMachine::Open(std::string& why_not) {
  why_not = "the terminal back end is not built yet";
  return nullptr;
}

}  // namespace veka
