#pragma once

#include <signal.h>

#include <exception>

namespace veka {

// The program's signal handlers, for as long as the object lives; the ones before come back after.
// SIGINT, SIGTERM, SIGHUP and SIGQUIT ask for the end (see termination.h); a second one while the
// program has not reacted for a while gives the terminal back at once and ends the process.
// SIGTSTP (Ctrl-Z) and SIGCONT are only noted, for the machine to suspend and redraw in good order,
// and so is SIGWINCH, a change of the terminal's size.
// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or an abort gives the terminal back and dies of it.
// Install them before the terminal library starts, or it puts in handlers of its own.
class SignalHandlers {
 public:
  SignalHandlers();
  ~SignalHandlers();
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // True once after Ctrl-Z.
  static bool TakeSuspendRequest() noexcept;
  // True once after the process was continued from a stop.
  static bool TakeContinued() noexcept;
  // True once after the terminal said its size changed.
  static bool TakeResized() noexcept;

  // Stops the process the way Ctrl-Z does without a handler; returns once it is continued.
  static void StopHere();

  // The signals the handlers catch, to block them while threads are started that should never
  // receive them.
  static sigset_t Caught();

  static constexpr int kCount = 12;

 private:
  struct sigaction previous_[kCount];
  std::terminate_handler previous_terminate_;
};

}  // namespace veka
