/*
 * Checks which waiting keys survive while the program is busy, first on a buffer alone and then
 * through the virtual machine. The way a key came decides its fate: typed keys stop at fifteen
 * waiting, while keys that came together or were pasted are kept up to a far larger capacity. F1
 * gets in past a full buffer and, unless it is itself pasted, clears a waiting paste or long burst
 * so that it is read without delay.
 */
#include "core/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine.h"
#include "support/machine_contract.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::TestRig;

// Keys written as text as the contract writes them: '!' is F1, '#' the Insert key.
using testing::ContractKey;
using testing::ContractName;
using testing::Letters;

// Several keys that reached the buffer in the same way.
struct Arrival {
  std::string keys;
  KeyArrival how;
};

// Reads until the buffer is empty, so a second call would return an empty text.
std::string Drain(KeyboardBuffer& buffer) {
  std::string read;
  while (!buffer.empty()) read += ContractName(buffer.Pop());
  return read;
}

TEST(KeyboardBuffer, KeepsKeysByHowTheyCame) {
  constexpr KeyArrival kTyped = KeyArrival::kTyped;
  constexpr KeyArrival kTogether = KeyArrival::kTogether;
  constexpr KeyArrival kPasted = KeyArrival::kPasted;
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    std::string read;
  };
  // For keys that came together the limit of fifteen decides what F1 does: ten stay in front of
  // it, while twenty or sixty are dropped. A paste goes whatever its length, as the eleven keys of
  // "paris paris" show, but typed keys before it stay: "ab" typed, "cd" pasted and then F1 read as
  // "ab!".
  const Case cases[] = {
      {"typed while busy: fifteen kept, the rest lost", {{Letters(20), kTyped}}, Letters(15)},
      {"a typed F1 is never refused for a full buffer", {{Letters(20) + "!", kTyped}}, Letters(15) + "!"},
      {"but one F1 beyond the fifteen is enough", {{Letters(15) + "!!", kTyped}}, Letters(15) + "!"},
      {"keys that came together are kept whole", {{Letters(60), kTogether}}, Letters(60)},
      {"a paste is kept whole", {{Letters(200), kPasted}}, Letters(200)},
      {"F1 typed during a paste drops the rest of it", {{"paris paris", kPasted}, {"!", kTyped}}, "!"},
      {"F1 typed after a burst drops what the burst left", {{Letters(60), kTogether}, {"!", kTyped}}, "!"},
      {"F1 that came with a long burst drops the burst before it", {{Letters(20) + "!", kTogether}}, "!"},
      {"a burst no longer than the PC's buffer stays before F1", {{Letters(10), kTogether}, {"!", kTyped}},
       Letters(10) + "!"},
      {"a key and F1 that came together are both read", {{"4!", kTogether}}, "4!"},
      {"keys typed one by one stay before F1, as on a PC", {{"abc!", kTyped}}, "abc!"},
      {"only the paste goes, not what was typed before it",
       {{"ab", kTyped}, {"cd", kPasted}, {"!", kTyped}},
       "ab!"},
      {"F1 within a paste is part of the paste", {{"ab!cd", kPasted}}, "ab!cd"},
      {"keys after F1 are kept again", {{"xyz", kPasted}, {"!", kTyped}, {"uv", kPasted}}, "!uv"},
      {"a later F1 does not drop the F1 before it", {{"xy", kPasted}, {"!", kTyped}, {Letters(20) + "!", kTogether}}, "!!"},
      {"a burst fills the fifteen places of typed keys", {{Letters(15), kTogether}, {"z", kTyped}}, Letters(15)},
      {"the Insert key waits like any key", {{"a#b", kTyped}}, "a#b"},
  };
  for (const Case& c : cases) {
    KeyboardBuffer buffer;
    for (const Arrival& arrival : c.arrivals) {
      // Keys go in one at a time, so a burst or paste is no more than a run of pushes with the
      // same KeyArrival.
      for (char key : arrival.keys) buffer.Push(ContractKey(key), arrival.how);
    }
    EXPECT_EQ(Drain(buffer), c.read) << c.what;
    EXPECT_EQ(buffer.TakeDropped(), 0u) << c.what << ": nothing beyond the kept capacity";
  }
}

TEST(KeyboardBuffer, KeysBeyondTheKeptCapacityAreDroppedAndCounted) {
  for (KeyArrival how : {KeyArrival::kTogether, KeyArrival::kPasted}) {
    KeyboardBuffer buffer;
    // Ten more than fit: the buffer stays at its capacity and the ten are counted. Asking for the
    // count also sets it back to zero.
    for (std::size_t i = 0; i < KeyboardBuffer::kKeptCapacity + 10; ++i) buffer.Push(ContractKey('e'), how);
    EXPECT_EQ(buffer.size(), KeyboardBuffer::kKeptCapacity);
    EXPECT_EQ(buffer.TakeDropped(), 10u);
    EXPECT_EQ(buffer.TakeDropped(), 0u) << "counted once";
    // F1 is taken although the buffer is full, and it clears the keys before it, so it is the only
    // key left to read.
    EXPECT_TRUE(buffer.Push(ContractKey('!'), KeyArrival::kTyped)) << "F1 still gets in";
    EXPECT_EQ(Drain(buffer), "!");
  }
  KeyboardBuffer typed;
  for (int i = 0; i < 20; ++i) typed.Push(ContractKey('e'), KeyArrival::kTyped);
  EXPECT_EQ(typed.TakeDropped(), 0u) << "typed keys lost to a full buffer are the PC's rule, not news";
}

TEST(KeyboardBuffer, InsertSwitchesItsShiftBit) {
  KeyboardBuffer buffer;
  // The bit turns over when Insert is pushed, not when it is read: three pushes with no Pop
  // between them give on, off, on.
  const std::uint16_t expected[] = {kInsertBit, 0, kInsertBit};
  for (std::uint16_t bit : expected) {
    buffer.Push(ContractKey('#'), KeyArrival::kTyped);
    EXPECT_EQ(buffer.InsertBit(), bit);
  }
  buffer.Push(KeyToken::Extended(kDeleteKey), KeyArrival::kTyped);
  buffer.Push(KeyToken::FunctionKey(2), KeyArrival::kTyped);
  EXPECT_EQ(buffer.InsertBit(), kInsertBit) << "other keys leave it alone";
}

TEST(KeyboardBuffer, EveryTokenComesOutAsItWentIn) {
  std::vector<KeyToken> tokens;
  for (int c = 1; c < 256; ++c) tokens.push_back(KeyToken::Char(static_cast<unsigned char>(c)));
  for (int n = 1; n <= 10; ++n) tokens.push_back(KeyToken::FunctionKey(n));
  for (int scan = 0; scan < 256; ++scan) tokens.push_back(KeyToken::Extended(static_cast<unsigned char>(scan)));
  KeyboardBuffer buffer;
  // Pushed as a paste because typed keys would stop at fifteen. All 521 tokens must fit, so the
  // kept capacity may not fall below that.
  for (const KeyToken& token : tokens) ASSERT_TRUE(buffer.Push(token, KeyArrival::kPasted));
  EXPECT_FALSE(buffer.Push(KeyToken(), KeyArrival::kPasted)) << "an empty token is no key";
  for (const KeyToken& token : tokens) {
    const KeyToken read = buffer.Pop();
    EXPECT_EQ(read, token);
    // Comparing the function key number as well catches a character that comes back as a function
    // key.
    EXPECT_EQ(read.FunctionKeyNumber(), token.FunctionKeyNumber()) << "a typed à stays a character";
  }
  // Reading an empty buffer gives an empty token.
  EXPECT_TRUE(buffer.Pop().empty());
}

// The same rules through the virtual machine, as the program meets them.
TEST(KeyboardBuffer, OnTheVirtualMachineKeysTypedWhileTheProgramPlaysAreCappedAtFifteen) {
  TestRig rig;
  for (int i = 0; i < 20; ++i) rig.vm.PressAt(1, KeyToken::Char('x'));
  rig.vm.PressAt(2, KeyToken::FunctionKey(1));
  // The first Silence returns while it is still sounding; the second waits for it to end, so by
  // then the keys of ticks 1 and 2 have arrived.
  rig.app.services.Silence(10);
  rig.app.services.Silence(1);
  std::string read;
  for (KeyToken key = rig.app.services.ReadKey(); !key.empty(); key = rig.app.services.ReadKey()) {
    read += ContractName(key);
  }
  EXPECT_EQ(read, std::string(15, 'x') + "!") << "the letters beyond fifteen are lost, F1 is not";
}

TEST(KeyboardBuffer, OnTheVirtualMachineF1TypedDuringAPasteDropsTheRestOfIt) {
  TestRig rig;
  rig.vm.PasteAt(0, "cq cq cq de");
  // F1 arrives after the paste but before the first read, so none of the pasted text may come out.
  rig.vm.PressFAt(0.5, 1);
  rig.vm.PressAt(3, KeyToken::Char('k'));
  rig.app.services.Silence(1);
  rig.app.services.Silence(1);
  EXPECT_TRUE(rig.app.services.ReadKey().IsF1()) << "F1 comes first: the paste before it is gone";
  // Moves the clock past tick 3, when 'k' arrives; a key that comes after F1 is kept as usual.
  rig.app.services.Silence(3);
  rig.app.services.Silence(1);
  EXPECT_TRUE(rig.app.services.ReadKey().IsChar('k'));
  EXPECT_TRUE(rig.app.services.ReadKey().empty());
}

TEST(KeyboardBuffer, OnTheVirtualMachineAPasteBeyondTheKeptCapacityIsCutAndCounted) {
  TestRig rig;
  rig.vm.Paste(std::string(KeyboardBuffer::kKeptCapacity + 5, 'e'));
  EXPECT_TRUE(rig.app.services.ReadKey().IsChar('e'));
  EXPECT_EQ(rig.vm.TakeDroppedKeys(), 5u);
  // Starts at 1 because one key has already been read above.
  std::size_t read = 1;
  while (!rig.app.services.ReadKey().empty()) ++read;
  EXPECT_EQ(read, KeyboardBuffer::kKeptCapacity);
}

TEST(KeyboardBuffer, OnTheVirtualMachineInsertShowsInTheShiftState) {
  TestRig rig;
  // Num Lock is on from the start, to show that Insert changes its own bit and leaves the others
  // as they are.
  rig.vm.SetShiftStateAt(0, kNumLockBit);
  rig.vm.PressArrow(kInsertKey);
  // The bit is already set while the Insert key still waits to be read.
  EXPECT_EQ(rig.vm.ShiftState(), kNumLockBit | kInsertBit);
  EXPECT_EQ(rig.app.services.ReadKey(), KeyToken::Extended(kInsertKey));
  rig.vm.PressArrow(kInsertKey);
  EXPECT_EQ(rig.vm.ShiftState(), kNumLockBit);
}

}  // namespace
}  // namespace veka
