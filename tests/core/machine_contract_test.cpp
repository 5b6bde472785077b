#include "support/machine_contract.h"

#include <gtest/gtest.h>

#include "support/virtual_machine.h"

namespace veka::testing {
namespace {

ContractSubject VirtualSubject(VirtualMachine& vm) {
  ContractSubject subject{vm, [&vm] { return vm.now(); }, 1e-9, {}, {}, {}, {}};
  subject.send_keys = [&vm](const std::string& keys, bool pasted, double after_ticks) {
    if (pasted) {
      vm.PasteAt(vm.now() + after_ticks, keys);
      return;
    }
    for (char c : keys) vm.PressAt(vm.now() + after_ticks, ContractKey(c));
  };
  // The tone log shows where the last sounding tone was cut.
  subject.heard_cut_after = [&vm] { return vm.SoundingTones().back().duration; };
  // The virtual machine hears a tone at its start on its clock.
  subject.heard_last_tone_at = [&vm] { return vm.SoundingTones().back().start; };
  return subject;
}

TEST(MachineContract, TheVirtualMachineKeepsItExactly) {
  VirtualMachine vm;
  vm.EndRunsAt(1e6);  // waiting is allowed whenever no key is due
  ExpectTheMachineContract(VirtualSubject(vm));
  EXPECT_FALSE(vm.KeysLeft()) << "every key sent was read";
}

TEST(MachineContract, AWaitForInputEndsWhenAKeyComes) {
  VirtualMachine vm;
  vm.PressAt(5, KeyToken::Char('k'));
  vm.WaitForInput(kNoTimeLimit);
  EXPECT_DOUBLE_EQ(vm.now(), 5);
  EXPECT_TRUE(vm.PollKey().IsChar('k'));
}

// The suite must catch a machine that breaks a rule, or it proves nothing: a machine whose cut
// lands late, one that drops F1 into a full buffer, and one whose Delay holds the sound back.
class CutsLate : public VirtualMachine {
 public:
  void Tone(double frequency, double ticks) override {
    if (ticks <= 0) Delay(std::chrono::milliseconds(40));
    VirtualMachine::Tone(frequency, ticks);
  }
};

class RefusesF1WhenFull : public VirtualMachine {
 public:
  KeyToken PollKey() override {
    KeyToken key = VirtualMachine::PollKey();
    if (key.IsF1() && ++keys_before_f1_ > 1) return VirtualMachine::PollKey();
    return key;
  }

 private:
  int keys_before_f1_ = 0;
};

class DelayPausesTheSound : public VirtualMachine {
 public:
  void Delay(std::chrono::microseconds duration) override {
    VirtualMachine::Delay(duration);
    VirtualMachine::Tone(kSilence, static_cast<double>(duration.count()) * 1e-6 * kTicksPerSecond);
  }
};

TEST(MachineContract, CatchesAMachineThatBreaksARule) {
  struct Case {
    const char* rule;
    std::function<void(const ContractSubject&)> check;
  };
  CutsLate cuts_late;
  RefusesF1WhenFull refuses_f1;
  DelayPausesTheSound pauses;
  const std::pair<VirtualMachine*, Case> cases[] = {
      {&cuts_late, {"a cut lands on the timeline", ExpectACutLandsOnTheTimeline}},
      {&refuses_f1, {"the keyboard buffer's rules", ExpectTheKeyboardBufferRules}},
      {&pauses, {"a delay lets tones and keys go on", ExpectADelayLetsTonesAndKeysGoOn}},
  };
  for (const auto& [vm, c] : cases) {
    vm->EndRunsAt(1e6);
    ::testing::TestPartResultArray failures;
    {
      ::testing::ScopedFakeTestPartResultReporter quiet(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      c.check(VirtualSubject(*vm));
    }
    EXPECT_GT(failures.size(), 0) << c.rule << ": the faulty machine passed";
  }
}

TEST(MachineContract, AKnownGapIsNamedAndMustStillBeOne) {
  VirtualMachine vm;
  vm.EndRunsAt(1e6);
  ContractSubject subject = VirtualSubject(vm);
  subject.known_gaps["a cut lands on the timeline"] = "a machine that says it cannot";
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter quiet(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    CheckRule(subject, "a cut lands on the timeline", [&] { ExpectACutLandsOnTheTimeline(subject); });
  }
  EXPECT_EQ(failures.size(), 1) << "a gap that is not one any more is reported";
}

}  // namespace
}  // namespace veka::testing
