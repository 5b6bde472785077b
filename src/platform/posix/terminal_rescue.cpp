/*
 * Holds the terminal's modes and reset bytes in static storage and puts them back with plain write
 * and tcsetattr calls. The armed flag ties the calls together: preparing sets it last, and
 * disarming or the first rescue clears it, so one preparation serves at most one rescue.
 */
#include "platform/posix/terminal_rescue.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace veka {

namespace {

constexpr std::size_t kMaxResetBytes = 512;
constexpr char kPopKittyFlags[] = "\x1b[<u";

// Signal handlers can reach nothing but statics; these are written before the handlers can run.
struct Rescue {
  int fd = -1;
  termios modes{};
  char reset[kMaxResetBytes]{};
  std::size_t reset_length = 0;
};
Rescue rescue;
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> armed{false};
std::atomic<bool> kitty_pushed{false};

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void PrepareTerminalRescue(int fd, const termios& modes, const std::string& reset_bytes) {
  // Off while the fields change, so a handler that interrupts the copying finds nothing to restore
  // rather than a half-written record.
  armed = false;
  rescue.fd = fd;
  rescue.modes = modes;
  rescue.reset_length = std::min(reset_bytes.size(), kMaxResetBytes);
  std::memcpy(rescue.reset, reset_bytes.data(), rescue.reset_length);
  armed = true;
}

void SetKittyFlagsPushed(bool pushed) noexcept { kitty_pushed = pushed; }

void DisarmTerminalRescue() noexcept { armed = false; }

void RescueTerminal() noexcept {
  if (!armed.exchange(false)) return;
  if (kitty_pushed.exchange(false)) {
    // The length leaves out the string's closing zero byte.
    WriteAll(STDOUT_FILENO, kPopKittyFlags, sizeof kPopKittyFlags - 1);
  }
  WriteAll(STDOUT_FILENO, rescue.reset, rescue.reset_length);
  ::tcsetattr(rescue.fd, TCSAFLUSH, &rescue.modes);
}

}  // namespace veka
