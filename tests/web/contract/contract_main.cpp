// The machine contract, as the virtual machine keeps it in the unit tests, kept by the web machine
// in a real browser: its clock is the page's, its sound the sound module's.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <string>

#include "core/tone_rules.h"
#include "platform/web/web_machine.h"
#include "support/machine_contract.h"

namespace {

// A tone returns when it is heard, as the output's timestamp tells, and a wait ends on its time:
// a timer's lateness after that (seen: 0.6 ms between two tones, 1.7 ms for a wait, and 20 ms for
// a wait while the other browser's suite ran beside it), and a render of the output (about 10 ms)
// for a timestamp that has not settled yet. In Firefox, whose output timestamps come in blocks, a
// tone that wakes the suspended sound was once let go a tick late (56 ms, one run in seven).
constexpr double kToleranceTicks = 1.2;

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
  veka::testing::ContractSubject subject{machine, NowTicks, kToleranceTicks, {}, {}, {}, {}};
  subject.send_keys = [](const std::string& keys, bool pasted, double after_ticks) {
    SendPageKeys(keys.c_str(), pasted ? 1 : 0, after_ticks / veka::kTicksPerSecond * 1000);
  };
  // What this page cannot hear: it captures nothing of what the sound module played. The sound
  // suite measures both in the captured samples (the parade with the pause at 0, Tone's return
  // against the first heard sample).
  subject.known_gaps["a cut lands on the timeline"] =
      "no capture here; the sound suite measures cuts in the captured samples";
  subject.known_gaps["a tone returns when it is heard"] =
      "no capture here; the sound suite checks Tone's return against the captured samples";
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
