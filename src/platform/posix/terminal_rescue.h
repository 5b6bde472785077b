#pragma once

#include <termios.h>

#include <string>

namespace veka {

// The last resort for giving the terminal back when the orderly way cannot run: a second signal
// while the program does not react, an uncaught exception, an abort, a lost X display. Everything
// it needs is prepared beforehand, so RescueTerminal is safe inside a signal handler.

// The terminal's modes as the user had them (of the terminal at fd), and the bytes that undo on
// standard output what the program switched on.
void PrepareTerminalRescue(int fd, const termios& modes, const std::string& reset_bytes);
// Whether the kitty keyboard flags are pushed and so must be popped too.
void SetKittyFlagsPushed(bool pushed) noexcept;
// Undoes the preparation once the terminal has been given back in the orderly way.
void DisarmTerminalRescue() noexcept;

// Writes the reset bytes and restores the modes. Async-signal-safe.
void RescueTerminal() noexcept;

}  // namespace veka
