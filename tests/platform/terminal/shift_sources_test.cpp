#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// After the test framework: these kernel headers define macros that clash with <sys/wait.h>.
#include <linux/kd.h>
#include <linux/keyboard.h>

#include "core/machine.h"
#include "platform/terminal/console_shift.h"
#include "platform/terminal/x11_shift.h"

namespace veka {
namespace {

unsigned Bit(int kernel_bit) { return 1U << kernel_bit; }

TEST(ConsoleShift, KernelShiftStateAndLockFlagsBecomePcBits) {
  struct Case {
    const char* what;
    unsigned shift_state;
    unsigned lock_flags;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"nothing held", 0, 0, 0},
      {"either Shift in a usual key map", Bit(KG_SHIFT), 0, kLeftShiftBit},
      {"right Shift in a sided key map", Bit(KG_SHIFT) | Bit(KG_SHIFTR), 0, kRightShiftBit},
      {"left Shift in a sided key map", Bit(KG_SHIFTL), 0, kLeftShiftBit},
      {"Ctrl", Bit(KG_CTRL), 0, kCtrlBit},
      {"right Ctrl alone", Bit(KG_CTRLR), 0, kCtrlBit},
      {"Alt", Bit(KG_ALT), 0, kAltBit},
      {"AltGr counts as Alt", Bit(KG_ALTGR), 0, kAltBit},
      {"Ctrl and Alt", Bit(KG_CTRL) | Bit(KG_ALT), 0, kCtrlBit | kAltBit},
      {"the three locks", 0, K_CAPSLOCK | K_NUMLOCK | K_SCROLLLOCK,
       kCapsLockBit | kNumLockBit | kScrollLockBit},
      {"Caps Lock with Alt held", Bit(KG_ALT), K_CAPSLOCK, kCapsLockBit | kAltBit},
  };
  for (const Case& c : cases) EXPECT_EQ(PcBitsFromConsole(c.shift_state, c.lock_flags), c.expected) << c.what;
}

TEST(ConsoleShift, IsNotFoundOnATerminalThatIsNoConsole) {
  EXPECT_EQ(OpenConsoleShift(-1), nullptr);
}

TEST(X11Shift, HeldKeysAndLockedModifiersBecomePcBits) {
  X11ModifierKeys keys;
  keys.left_shift = 50;
  keys.right_shift = 62;
  keys.control = {37, 105};
  keys.alt = {64, 108, 0, 0, 92};
  auto down = [](std::initializer_list<int> codes) {
    std::array<char, 32> vector{};
    for (int code : codes) vector[static_cast<std::size_t>(code / 8)] |= static_cast<char>(1 << (code % 8));
    return vector;
  };
  constexpr unsigned kLock = 1U << 1;
  constexpr unsigned kMod2 = 1U << 4;
  EXPECT_EQ(PcBitsFromX11(down({}), keys, 0), 0);
  EXPECT_EQ(PcBitsFromX11(down({64}), keys, 0), kAltBit);
  EXPECT_EQ(PcBitsFromX11(down({108}), keys, 0), kAltBit);
  EXPECT_EQ(PcBitsFromX11(down({92}), keys, 0), kAltBit);  // AltGr
  EXPECT_EQ(PcBitsFromX11(down({50, 62}), keys, 0), kLeftShiftBit | kRightShiftBit);
  EXPECT_EQ(PcBitsFromX11(down({105}), keys, 0), kCtrlBit);
  EXPECT_EQ(PcBitsFromX11(down({38, 39, 40}), keys, 0), 0);  // letters change nothing
  EXPECT_EQ(PcBitsFromX11(down({}), keys, kLock), kCapsLockBit);
  EXPECT_EQ(PcBitsFromX11(down({}), keys, kLock | kMod2), kCapsLockBit | kNumLockBit);
  // A keyboard without some modifier key has code 0 for it, which must never count as held.
  EXPECT_EQ(PcBitsFromX11(down({0}), keys, 0), 0);
}

TEST(X11Shift, WithoutADisplayThereIsAPlainReason) {
  const char* saved = std::getenv("DISPLAY");
  const std::string kept = saved == nullptr ? "" : saved;
  ::unsetenv("DISPLAY");
  std::string why_not;
  EXPECT_EQ(OpenX11Shift(why_not), nullptr);
  EXPECT_EQ(why_not, "there is no X display (DISPLAY is not set)");
  if (saved != nullptr) ::setenv("DISPLAY", kept.c_str(), 1);
}

}  // namespace
}  // namespace veka
