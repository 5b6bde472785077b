/*
 * Turns the X server's picture of the keyboard into PC shift bits. X11KeyboardState holds one bit
 * per key code and the locked modifiers: Reset replaces both, Set changes a single key, and
 * PcBitsFromX11 works the result out afresh at each reading.
 */
#include "platform/terminal/x11_keyboard_state.h"

#include <cstddef>

#include "core/machine.h"

#if VEKA_HAVE_X11
#include <X11/X.h>
#endif

namespace veka {

namespace {

// The lock modifier masks of the X protocol: Lock, and Mod2, which Num Lock is by custom.
constexpr unsigned kCapsLockMask = 1U << 1;
constexpr unsigned kNumLockMask = 1U << 4;
// X key codes run from 8 to 255; 0 marks a key the keyboard lacks.
constexpr int kKeyCodes = 256;
constexpr int kBitsPerByte = 8;

#if VEKA_HAVE_X11
// The masks are spelled out so that this builds without the X headers; where those are present, a
// mismatch stops the build.
static_assert(kCapsLockMask == LockMask && kNumLockMask == Mod2Mask);
#endif

bool IsKeyCode(int key_code) { return key_code > 0 && key_code < kKeyCodes; }

std::size_t ByteOf(int key_code) { return static_cast<std::size_t>(key_code / kBitsPerByte); }

// Key code 50 is in byte 6 (50 / 8) under mask 0x04 (50 % 8 = 2).
unsigned MaskOf(int key_code) { return 1U << (key_code % kBitsPerByte); }

bool IsDown(const X11KeyVector& key_vector, int key_code) {
  // A modifier the keyboard lacks has code 0 and so counts as up.
  if (!IsKeyCode(key_code)) return false;
  return (static_cast<unsigned char>(key_vector[ByteOf(key_code)]) & MaskOf(key_code)) != 0;
}

}  // namespace

std::uint16_t PcBitsFromX11(const X11KeyVector& key_vector, const X11ModifierKeys& keys,
                            unsigned locked_modifiers) {
  std::uint16_t bits = 0;
  if (IsDown(key_vector, keys.left_shift)) bits |= kLeftShiftBit;
  if (IsDown(key_vector, keys.right_shift)) bits |= kRightShiftBit;
  for (int code : keys.control) {
    if (IsDown(key_vector, code)) bits |= kCtrlBit;
  }
  for (int code : keys.alt) {
    if (IsDown(key_vector, code)) bits |= kAltBit;
  }
  if (locked_modifiers & kCapsLockMask) bits |= kCapsLockBit;
  if (locked_modifiers & kNumLockMask) bits |= kNumLockBit;
  return bits;
}

void X11KeyboardState::Reset(const X11KeyVector& key_vector, unsigned locked_modifiers) {
  key_vector_ = key_vector;
  locked_ = locked_modifiers;
}

void X11KeyboardState::Set(int key_code, bool down) {
  if (!IsKeyCode(key_code)) return;
  auto byte = static_cast<unsigned char>(key_vector_[ByteOf(key_code)]);
  // Releasing key code 50 when its byte is 0x06 leaves 0x02, so its neighbour, key code 49, stays
  // held.
  byte = static_cast<unsigned char>(down ? byte | MaskOf(key_code) : byte & ~MaskOf(key_code));
  key_vector_[ByteOf(key_code)] = static_cast<char>(byte);
}

}  // namespace veka
