#include "platform/posix/signal_handlers.h"

#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "platform/posix/termination.h"
#include "platform/posix/terminal_rescue.h"

namespace veka {

namespace {

// How long a requested end may take before a further signal forces it.
constexpr std::uint32_t kPatienceMilliseconds = 2000;
constexpr int kStatusAfterSignal = 128;

// A lock-free atomic is the one kind of shared state a signal handler may touch, on every target
// (32-bit ones included, where wider atomics may take a lock).
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
std::atomic<bool> suspend_requested{false};
std::atomic<bool> continued{false};
std::atomic<bool> resized{false};
std::atomic<std::uint32_t> end_requested_at{0};

// The monotonic clock in milliseconds, wrapping every 49 days; differences taken in the same
// unsigned arithmetic stay right across the wrap.
std::uint32_t MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000);
}

void OnEndingSignal(int signal_number) {
  const std::uint32_t now = MonotonicMilliseconds();
  if (TerminationSignal() != 0) {
    if (static_cast<std::uint32_t>(now - end_requested_at.load()) > kPatienceMilliseconds) {
      RescueTerminal();
      ::_exit(kStatusAfterSignal + signal_number);
    }
    return;
  }
  end_requested_at = now;
  RequestTermination(signal_number);
}

void OnSuspend(int) { suspend_requested = true; }
void OnContinue(int) { continued = true; }
void OnResize(int) { resized = true; }
// A crash or an abort gives the terminal back, then dies of the same signal, so the exit status
// and the core dump are what the system would give: SA_RESETHAND has put the default action back,
// and the signal raised here (blocked while the handler runs) is delivered as the handler returns.
// A fault of the program's own also comes again from the same instruction on return.
void OnFatal(int signal_number) {
  RescueTerminal();
  ::raise(signal_number);
}

[[noreturn]] void OnTerminate() {
  RescueTerminal();
  std::abort();
}

struct Handler {
  int signal_number;
  void (*function)(int);
  unsigned flags;
  // Asks for the end in good order, so threads started meanwhile should never take it.
  bool asks_for_the_end;
};

// SA_RESTART keeps other threads' system calls going; poll and sleeps end early all the same.
constexpr std::array<Handler, SignalHandlers::kCount> kHandlers = {{
    {SIGINT, OnEndingSignal, SA_RESTART, true},
    {SIGTERM, OnEndingSignal, SA_RESTART, true},
    {SIGHUP, OnEndingSignal, SA_RESTART, true},
    {SIGQUIT, OnEndingSignal, SA_RESTART, true},
    {SIGTSTP, OnSuspend, SA_RESTART, true},
    {SIGCONT, OnContinue, SA_RESTART, true},
    {SIGWINCH, OnResize, SA_RESTART, false},
    {SIGABRT, OnFatal, SA_RESETHAND, false},
    {SIGSEGV, OnFatal, SA_RESETHAND, false},
    {SIGBUS, OnFatal, SA_RESETHAND, false},
    {SIGFPE, OnFatal, SA_RESETHAND, false},
    {SIGILL, OnFatal, SA_RESETHAND, false},
}};

}  // namespace

SignalHandlers::SignalHandlers() {
  for (int i = 0; i < kCount; ++i) {
    struct sigaction action {};
    action.sa_handler = kHandlers[static_cast<std::size_t>(i)].function;
    action.sa_flags = static_cast<int>(kHandlers[static_cast<std::size_t>(i)].flags);
    sigemptyset(&action.sa_mask);
    ::sigaction(kHandlers[static_cast<std::size_t>(i)].signal_number, &action, &previous_[i]);
  }
  previous_terminate_ = std::set_terminate(OnTerminate);
}

SignalHandlers::~SignalHandlers() {
  std::set_terminate(previous_terminate_);
  for (int i = 0; i < kCount; ++i) {
    ::sigaction(kHandlers[static_cast<std::size_t>(i)].signal_number, &previous_[i], nullptr);
  }
}

bool SignalHandlers::TakeSuspendRequest() noexcept { return suspend_requested.exchange(false); }

bool SignalHandlers::TakeContinued() noexcept { return continued.exchange(false); }

bool SignalHandlers::TakeResized() noexcept { return resized.exchange(false); }

void SignalHandlers::StopHere() {
  struct sigaction stop_by_default {};
  stop_by_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_by_default.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop_by_default, &ours);
  sigset_t just_tstp;
  sigemptyset(&just_tstp);
  sigaddset(&just_tstp, SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &just_tstp, nullptr);
  ::raise(SIGTSTP);  // the process stops here until it is continued
  ::sigaction(SIGTSTP, &ours, nullptr);
  continued = false;  // the resume is being handled right now
}

sigset_t SignalHandlers::Caught() {
  sigset_t set;
  sigemptyset(&set);
  for (const Handler& handler : kHandlers) {
    if (handler.asks_for_the_end) sigaddset(&set, handler.signal_number);
  }
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace veka
