#include "platform/sound/feed/silent_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "core/machine.h"
#include "platform/sound/tone_timing.h"

namespace veka {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using std::chrono::milliseconds;

duration<double> TicksOfTime(double ticks) { return duration<double>(ticks / kTicksPerSecond); }

TEST(SilentOutput, KeepsTheToneQueuesTimingOnTheSteadyClockWithoutDrift) {
  SilentOutput output("", [] {});
  // Lengths that do not fall on whole milliseconds, so rounded steps would add up.
  const std::vector<double> lengths = {0.25, 1.0 / 32, 0.5, 0.75, 1.0 / 32, 0.25, 0.5, 0.25, 0.75, 0.5,
                                       0.25, 0.25,     0.5, 1.0 / 32, 0.25, 0.5, 0.75, 0.25, 0.5, 0.25};
  output.Tone(1000, lengths[0]);
  const Clock::time_point first = Clock::now();
  double ticks = 0;
  for (std::size_t i = 1; i < lengths.size(); ++i) {
    ticks += lengths[i - 1];
    output.Tone(i % 2 == 0 ? 1000 : kSilence, lengths[i]);
    const duration<double> late = Clock::now() - first - TicksOfTime(ticks);
    // Never early; late only by the sleep's own slack, which does not accumulate.
    EXPECT_GE(late.count(), -0.0005) << "tone " << i;
    EXPECT_LT(late.count(), 0.015) << "tone " << i;
  }
}

TEST(SilentOutput, DurationZeroEndsTheSoundingToneAndTheNextStartsAtOnce) {
  SilentOutput output("", [] {});
  output.Tone(1000, 100);  // more than five seconds
  const Clock::time_point asked = Clock::now();
  output.Tone(kSilence, 0);
  output.Tone(800, 1);
  EXPECT_LT(Clock::now() - asked, milliseconds(20));
  output.Tone(800, 1);  // this one waits for the tick of the one before
  EXPECT_GE(Clock::now() - asked, TicksOfTime(1) - milliseconds(1));
}

TEST(SilentOutput, SaysOnceThatThereIsNoSound) {
  SilentOutput output("There is no sound.", [] {});
  EXPECT_FALSE(output.HasSound());
  EXPECT_EQ(output.TakeNotice(), "There is no sound.");
  EXPECT_EQ(output.TakeNotice(), "");
}

struct Interrupt {};

TEST(SilentOutput, AWaitEndsSoonAfterTheCheckThrows) {
  bool ending = false;
  SilentOutput output("", [&] {
    if (ending) throw Interrupt{};
  });
  output.Tone(1000, 100);
  ending = true;
  const Clock::time_point asked = Clock::now();
  EXPECT_THROW(output.Tone(1000, 1), Interrupt);
  EXPECT_LT(Clock::now() - asked, milliseconds(50));
}

}  // namespace
}  // namespace veka
