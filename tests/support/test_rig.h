#pragma once

#include <functional>

#include "core/app.h"
#include "support/virtual_machine.h"

namespace veka::testing {

// A virtual PC with the program's state on it, as StartUp leaves it before the title screen.
struct TestRig {
  TestRig();

  // Runs a screen that must end by itself; keys running out is a failure of the test.
  void Run(const std::function<void(App&)>& screen);
  // Runs a screen until it waits for a key that will never come; true when it did so, false
  // when it ended by itself first.
  bool RunUntilIdle(const std::function<void(App&)>& screen);

  const TextScreen& screen() const { return app.services.screen(); }

  VirtualMachine vm;
  App app{vm};
};

}  // namespace veka::testing
