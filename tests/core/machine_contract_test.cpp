#include "support/machine_contract.h"

#include <gtest/gtest.h>

#include "support/virtual_machine.h"

namespace veka::testing {
namespace {

TEST(MachineContract, TheVirtualMachineKeepsItExactly) {
  VirtualMachine vm;
  vm.EndRunsAt(1000);  // no keys are scripted: waiting is allowed
  ExpectTheMachineContract({vm, [&vm] { return vm.now(); }, 1e-9});
  EXPECT_EQ(vm.waits(), 1) << "only the wait for input waited";
}

TEST(MachineContract, AWaitForInputEndsWhenAKeyComes) {
  VirtualMachine vm;
  vm.PressAt(5, KeyToken::Char('k'));
  vm.WaitForInput(kNoTimeLimit);
  EXPECT_DOUBLE_EQ(vm.now(), 5);
  EXPECT_TRUE(vm.PollKey().IsChar('k'));
}

}  // namespace
}  // namespace veka::testing
