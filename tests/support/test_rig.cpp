/*
 * Runs screens on a prepared App; KeysRanOut is a failure in Run but the awaited outcome in
 * RunUntilIdle, and BusyLoop passes through both.
 */
#include "support/test_rig.h"

#include <gtest/gtest.h>

#include "shell/start_up.h"

namespace veka::testing {

TestRig::TestRig() { InitializeProgramState(app); }

void TestRig::Run(const std::function<void(App&)>& screen) {
  try {
    screen(app);
  } catch (const KeysRanOut& e) {
    ADD_FAILURE() << e.what();
  }
}

bool TestRig::RunUntilIdle(const std::function<void(App&)>& screen) {
  try {
    screen(app);
  } catch (const KeysRanOut&) {
    return true;
  }
  return false;
}

}  // namespace veka::testing
