#include <chrono>

#include "receiver/conversations.h"

namespace veka {

namespace {

// One counting step of the stations' idle waits: 5000 steps make a second.
constexpr std::chrono::microseconds kCountStep{200};
constexpr double kPauseBetweenCallsTicks = 20;

}  // namespace

void CountDelay(App& app, int steps) {
  if (steps <= 0) return;
  app.services.Delay(kCountStep * steps);
}

void PauseBetweenCalls(App& app) { app.services.Pause(kPauseBetweenCallsTicks); }

}  // namespace veka
