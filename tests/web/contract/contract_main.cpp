// The machine contract, as the virtual machine keeps it in the unit tests, kept by the web machine
// in a real browser: its clock is the page's, its sound the sound module's.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>

#include "core/tone_rules.h"
#include "platform/web/web_machine.h"
#include "support/machine_contract.h"

namespace {

// A tone's start is known when the audio thread says so, after rendering it: it renders in bursts
// of about 10 ms (the context's base latency), so a start is heard of up to that late (seen: 0.18
// ticks), and the page's own thread may be a few milliseconds later still.
constexpr double kToleranceTicks = 0.3;
// A quiet page's sound is suspended. Started again, the audio thread first renders ahead at once
// to fill the output (tens of milliseconds), and the first starts are heard of that much early:
// the contract is checked from a running sound, and the rule this hides is named below as a
// known gap.
constexpr double kWakeTicks = 2;

double NowTicks() { return emscripten_get_now() / 1000 * veka::kTicksPerSecond; }

// Key records into the page's keyboard after the time given, as its key events and pastes make
// them: [kind, value, modifiers, pasted], F1 a function key, Insert a cursor key.
EM_JS(void, SendPageKeys, (const char* keys, int pasted, double after_ms), {
  const text = UTF8ToString(keys);
  setTimeout(() => {
    for (const c of text) {
      if (c === '!') window.contractKeyboard.push([2, 1, 0, pasted]);
      else if (c === '#') window.contractKeyboard.push([3, 82, 0, pasted]);
      else window.contractKeyboard.push([1, c.codePointAt(0), 0, pasted]);
    }
  }, after_ms);
});

TEST(WebMachineContract, TheWebMachineKeepsIt) {
  veka::WebMachine machine;
  machine.Tone(veka::kSilence, kWakeTicks);
  veka::testing::ContractSubject subject{machine, NowTicks, kToleranceTicks, {}, {}, {}, {}};
  subject.send_keys = [](const std::string& keys, bool pasted, double after_ticks) {
    SendPageKeys(keys.c_str(), pasted ? 1 : 0, after_ticks / veka::kTicksPerSecond * 1000);
  };
  // Known gaps, to be closed by the work on the browser's sound and keys in progress.
  subject.known_gaps["a cut lands on the timeline"] =
      "the page does not yet report where the sound module heard a cut";
  subject.known_gaps["a tone returns when it is heard"] =
      "the page does not yet report when a tone was heard; the work on the browser makes Tone return then";
  veka::testing::ExpectTheMachineContract(subject);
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
