#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "core/machine.h"

namespace veka::testing {

// What every machine must do, checked against its own clock (in ticks) with the tolerance its
// timing allows: the virtual machine's is exact, a real one's is a few milliseconds. Runs against
// the virtual machine in the unit tests and against a real machine wherever one can be built.
struct ContractSubject {
  Machine& machine;
  std::function<double()> now_ticks;
  double tolerance_ticks;
};

inline void ExpectEmptyPollsNeverWait(const ContractSubject& s) {
  const double before = s.now_ticks();
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(s.machine.PollKey().empty());
  EXPECT_NEAR(s.now_ticks() - before, 0, s.tolerance_ticks) << "a thousand empty polls in a row";
}

inline void ExpectAToneWaitsForTheOneBefore(const ContractSubject& s) {
  const double first = (s.machine.Tone(1000, 2), s.now_ticks());
  const double second = (s.machine.Tone(kSilence, 3), s.now_ticks());
  const double third = (s.machine.Tone(600, 1), s.now_ticks());
  EXPECT_NEAR(second - first, 2, s.tolerance_ticks) << "the second request returns as the first ends";
  EXPECT_NEAR(third - second, 3, s.tolerance_ticks) << "a silence takes its time like a tone";
  s.machine.Tone(kSilence, 0);
}

inline void ExpectACutEndsTheSoundAtOnce(const ContractSubject& s) {
  s.machine.Tone(1000, 40);
  const double started = s.now_ticks();
  s.machine.Tone(kSilence, 0);
  EXPECT_NEAR(s.now_ticks() - started, 0, s.tolerance_ticks) << "a cut does not wait";
  s.machine.Tone(1000, 1);
  EXPECT_NEAR(s.now_ticks() - started, 0, s.tolerance_ticks) << "after a cut the next tone starts at once";
  s.machine.Tone(kSilence, 0);
}

inline void ExpectAWaitForInputEndsWithItsTime(const ContractSubject& s) {
  const double before = s.now_ticks();
  s.machine.WaitForInput(3);
  EXPECT_NEAR(s.now_ticks() - before, 3, s.tolerance_ticks) << "no key came, so the whole time";
}

inline void ExpectTheMachineContract(const ContractSubject& s) {
  ExpectEmptyPollsNeverWait(s);
  ExpectAToneWaitsForTheOneBefore(s);
  ExpectACutEndsTheSoundAtOnce(s);
  ExpectAWaitForInputEndsWithItsTime(s);
}

}  // namespace veka::testing
