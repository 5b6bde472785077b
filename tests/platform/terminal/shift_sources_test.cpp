/*
 * Checks the two sources of PC shift bits, the Linux console and X11, mostly through tables of
 * named cases. The console cases turn kernel shift and lock flags straight into PC bits. The X11
 * cases build a key vector with Down and decode it against the made-up keyboard of TestKeys, first
 * as a single snapshot, then through X11KeyboardState, which starts from a snapshot and follows
 * later reports. The remaining tests cover what the two open functions return where there is no
 * console or no display.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// After the test framework: these kernel headers define macros that clash with <sys/wait.h>.
#include <linux/kd.h>
#include <linux/keyboard.h>

#include "core/machine.h"
#include "platform/terminal/console_shift.h"
#include "platform/terminal/x11_keyboard_state.h"
#include "platform/terminal/x11_shift.h"

namespace veka {
namespace {

// The kernel's KG_ constants are bit positions, not masks: KG_CTRL is 2, so its mask is 4. The K_
// lock constants used below are masks already and must not go through here.
unsigned Bit(int kernel_bit) { return 1U << kernel_bit; }

TEST(ConsoleShift, KernelShiftStateAndLockFlagsBecomePcBits) {
  struct Case {
    const char* what;
    unsigned shift_state;
    unsigned lock_flags;
    std::uint16_t expected;
  };
  // KG_SHIFT alone does not say which side is held, and the expected answer is then the left bit.
  // With KG_SHIFTR beside it only the right bit may come out, not both.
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

// -1 is no valid file descriptor, so the answer must be a null result rather than a source that
// reports nothing held.
TEST(ConsoleShift, IsNotFoundOnATerminalThatIsNoConsole) {
  EXPECT_EQ(OpenConsoleShift(-1), nullptr);
}

// A keyboard as X reports one: AltGr (92) counts as Alt, and it has no Meta keys.
X11ModifierKeys TestKeys() {
  X11ModifierKeys keys;
  keys.left_shift = 50;
  keys.right_shift = 62;
  keys.control = {37, 105};
  // The zeros are slots for keys this keyboard lacks. They matter to the case "key code 0": bit 0
  // of the vector is set there, and a plain lookup of these slots would report Alt.
  keys.alt = {64, 108, 0, 0, 92};
  return keys;
}

X11KeyVector Down(std::initializer_list<int> codes) {
  X11KeyVector vector{};
  for (int code : codes) {
    // One bit per key code, eight codes to a byte, lowest bit first: code 50 is bit 2 of byte 6,
    // code 64 is bit 0 of byte 8. The bits are OR-ed in because codes may share a byte, as 38 and
    // 39 do. Codes are not range-checked here.
    vector[static_cast<std::size_t>(code / 8)] |= static_cast<char>(1 << (code % 8));
  }
  return vector;
}

// X's modifier masks for Lock and Mod2; the cases expect Mod2 to mean Num Lock.
constexpr unsigned kLock = 1U << 1;
constexpr unsigned kMod2 = 1U << 4;

TEST(X11Shift, HeldKeysAndLockedModifiersBecomePcBits) {
  struct Case {
    const char* what;
    X11KeyVector down;
    unsigned locked;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"nothing held", Down({}), 0, 0},
      {"left Alt", Down({64}), 0, kAltBit},
      {"right Alt", Down({108}), 0, kAltBit},
      {"AltGr", Down({92}), 0, kAltBit},
      {"both Shifts, kept apart", Down({50, 62}), 0, kLeftShiftBit | kRightShiftBit},
      {"right Ctrl", Down({105}), 0, kCtrlBit},
      {"letters change nothing", Down({38, 39, 40}), 0, 0},
      {"Caps Lock", Down({}), kLock, kCapsLockBit},
      {"Caps and Num Lock", Down({}), kLock | kMod2, kCapsLockBit | kNumLockBit},
      // A keyboard without some modifier key has code 0 for it, which must never count as held.
      {"key code 0", Down({0}), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcBitsFromX11(c.down, TestKeys(), c.locked), c.expected) << c.what;
  }
}

// What the X server reported after the snapshot, in order: presses and releases by key code,
// and lock changes with the locked modifiers after each.
struct Report {
  enum Kind { kPress, kRelease, kLocks } kind;
  // A key code for kPress and kRelease, the whole mask of locked modifiers for kLocks. L casts the
  // mask to int and the replay loop casts it back.
  int value;
};
Report P(int code) { return {Report::kPress, code}; }
Report R(int code) { return {Report::kRelease, code}; }
Report L(unsigned locked) { return {Report::kLocks, static_cast<int>(locked)}; }

TEST(X11Shift, KeptStateFollowsTheEventsAfterTheSnapshot) {
  struct Case {
    const char* what;
    X11KeyVector snapshot;
    std::vector<Report> reports;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"left Alt down", Down({}), {P(64)}, kAltBit},
      {"left Alt down and up", Down({}), {P(64), R(64)}, 0},
      {"left Alt, right Alt, left up: still Alt", Down({}), {P(64), P(108), R(64)}, kAltBit},
      {"both Alts let go", Down({}), {P(64), P(108), R(64), R(108)}, 0},
      {"held at the snapshot, let go after", Down({64}), {R(64)}, 0},
      {"held at the snapshot, still held", Down({62}), {P(38), R(38)}, kRightShiftBit},
      {"a repeated press is still one key", Down({}), {P(64), P(64), R(64)}, 0},
      {"left Shift up leaves right Shift", Down({50, 62}), {R(50)}, kRightShiftBit},
      {"Ctrl and Alt together", Down({}), {P(37), P(92)}, kCtrlBit | kAltBit},
      {"Caps Lock on, then off", Down({}), {L(kLock), L(0)}, 0},
      {"Num Lock on with Alt held", Down({}), {P(64), L(kMod2)}, kAltBit | kNumLockBit},
      {"codes outside the keyboard change nothing", Down({}), {P(0), P(-1), P(256), R(300)}, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh state, and only the bits after its last report are compared. Reports
    // must be replayed in their order: P(64), P(64), R(64) ends with Alt up only if a press sets
    // the key instead of counting it.
    X11KeyboardState state;
    state.Reset(c.snapshot, 0);
    for (const Report& r : c.reports) {
      if (r.kind == Report::kPress) state.Press(r.value);
      if (r.kind == Report::kRelease) state.Release(r.value);
      if (r.kind == Report::kLocks) state.Lock(static_cast<unsigned>(r.value));
    }
    EXPECT_EQ(state.PcBits(TestKeys()), c.expected) << c.what;
  }
}

TEST(X11Shift, ASnapshotReplacesAllThatWasKept) {
  X11KeyboardState state;
  state.Reset(Down({}), 0);
  state.Press(64);
  state.Lock(kLock);
  // Key 64 and Caps Lock from before must vanish here. If Reset merged instead of replacing, the
  // Alt and Caps Lock bits would show beside the two expected ones.
  state.Reset(Down({62}), kMod2);
  EXPECT_EQ(state.PcBits(TestKeys()), kRightShiftBit | kNumLockBit);
}

TEST(X11Shift, WithoutADisplayThereIsAPlainReason) {
  const char* saved = std::getenv("DISPLAY");
  // The value is copied before unsetenv, since the pointer from getenv need not stay valid after
  // the environment changes. Afterwards the pointer serves only to tell whether the variable was
  // set at all.
  const std::string kept = saved == nullptr ? "" : saved;
  ::unsetenv("DISPLAY");
  std::string why_not;
  // EXPECT and not ASSERT, so that a failure still reaches the line that puts DISPLAY back for
  // later tests.
  EXPECT_EQ(OpenX11Shift(why_not), nullptr);
  EXPECT_EQ(why_not, "there is no X display (DISPLAY is not set)");
  if (saved != nullptr) ::setenv("DISPLAY", kept.c_str(), 1);
}

}  // namespace
}  // namespace veka
