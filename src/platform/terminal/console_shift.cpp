/*
 * Asks the Linux console by ioctl which modifier keys and locks are active and translates the
 * answer into PC shift bits. Opening probes the descriptor with the same query that later reads
 * use, so only a terminal that answers gets a source. Each read queries afresh and keeps nothing
 * but the descriptor, which is never closed here.
 */
#include "platform/terminal/console_shift.h"

#include <linux/kd.h>
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>

#include "core/machine.h"

namespace veka {

namespace {

bool Has(unsigned value, int bit) { return (value >> bit) & 1U; }

class ConsoleShift : public ShiftSource {
 public:
  explicit ConsoleShift(int fd) : fd_(fd) {}
  std::uint16_t Read() override {
    unsigned shift_state = 0;
    unsigned lock_flags = 0;
    if (!ReadConsole(fd_, shift_state, lock_flags)) return 0;
    return PcBitsFromConsole(shift_state, lock_flags);
  }

  static bool ReadConsole(int fd, unsigned& shift_state, unsigned& lock_flags) {
    // The request code goes in the first byte, and the kernel writes its answer over it.
    char request[1] = {TIOCL_GETSHIFTSTATE};
    if (::ioctl(fd, TIOCLINUX, request) != 0) return false;
    shift_state = static_cast<unsigned char>(request[0]);
    char flags = 0;
    // Failure here still counts as success: lock_flags keeps the caller's zero, meaning no locks.
    if (::ioctl(fd, KDGKBLED, &flags) == 0) lock_flags = static_cast<unsigned char>(flags);
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::uint16_t PcBitsFromConsole(unsigned shift_state, unsigned lock_flags) {
  std::uint16_t bits = 0;
  // Usual key maps give both Shift keys plain KG_SHIFT; the sided bits exist only in some.
  if (Has(shift_state, KG_SHIFTL) || (Has(shift_state, KG_SHIFT) && !Has(shift_state, KG_SHIFTR))) {
    bits |= kLeftShiftBit;
  }
  if (Has(shift_state, KG_SHIFTR)) bits |= kRightShiftBit;
  if (Has(shift_state, KG_CTRL) || Has(shift_state, KG_CTRLL) || Has(shift_state, KG_CTRLR)) {
    bits |= kCtrlBit;
  }
  if (Has(shift_state, KG_ALT) || Has(shift_state, KG_ALTGR)) bits |= kAltBit;
  // The K_* lock flags are masks, whereas the KG_* values above are bit numbers and need Has.
  if (lock_flags & K_SCROLLLOCK) bits |= kScrollLockBit;
  if (lock_flags & K_NUMLOCK) bits |= kNumLockBit;
  if (lock_flags & K_CAPSLOCK) bits |= kCapsLockBit;
  return bits;
}

std::unique_ptr<ShiftSource> OpenConsoleShift(int fd) {
  unsigned shift_state = 0;
  unsigned lock_flags = 0;
  if (!ConsoleShift::ReadConsole(fd, shift_state, lock_flags)) return nullptr;
  return std::make_unique<ConsoleShift>(fd);
}

}  // namespace veka
