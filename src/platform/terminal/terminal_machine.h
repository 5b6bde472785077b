#pragma once

#include <memory>
#include <string>

#include "core/machine.h"

namespace veka {

// The PC made of the real terminal, the sound server and the wall clock. Creating it takes over
// the terminal; destroying it gives the terminal back exactly as it was.
class TerminalMachine : public Machine {
 public:
  // Nullptr with a plain-words reason when the terminal cannot be used.
  static std::unique_ptr<TerminalMachine> Open(std::string& why_not);

  // Lines to print after the terminal is given back (for example that there was no sound).
  virtual std::string FarewellNotes() const = 0;
};

}  // namespace veka
