#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "core/app.h"
#include "support/test_rig.h"

namespace veka::testing {

// Runs `screen` on `rig` for `seconds` of virtual time, the virtual day starting at 10:00:00 and
// `start_microsecond`, and checks that its running clock (hh:mm:ss at row, column) showed every
// second once, in order, each within `most_late` seconds of its start.
::testing::AssertionResult ShowsEverySecondOnTime(TestRig& rig,
                                                  const std::function<void(App&)>& screen,
                                                  int row, int column, int start_microsecond,
                                                  int seconds, double most_late);

}  // namespace veka::testing
