// The machine contract, as the virtual machine keeps it in the unit tests, kept by the web machine
// in a real browser: its clock is the page's, its sound the sound module's.
#include <emscripten.h>
#include <gtest/gtest.h>

#include "core/tone_rules.h"
#include "platform/web/web_machine.h"
#include "support/machine_contract.h"

namespace {

// A tone returns when it is heard, as the output's timestamp tells, and a wait ends on its time:
// a timer's lateness after that (seen: 0.6 ms between two tones, 1.7 ms for a wait). A tone from
// nothing sounding is heard only after the output's latency, which the context states (42 ms
// here, 0.77 ticks; seen: 0.54 ticks from request to heard), and the one tolerance must cover it.
constexpr double kToleranceTicks = 0.8;

double NowTicks() { return emscripten_get_now() / 1000 * veka::kTicksPerSecond; }

TEST(WebMachineContract, TheWebMachineKeepsIt) {
  veka::WebMachine machine;
  veka::testing::ExpectTheMachineContract({machine, NowTicks, kToleranceTicks});
}

}  // namespace

// The page calls this once and reads GoogleTest's report from the console.
extern "C" EMSCRIPTEN_KEEPALIVE int veka_contract_run() {
  int argc = 1;
  char name[] = "veka_web_contract";
  char* argv[] = {name, nullptr};
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
