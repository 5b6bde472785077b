#include "platform/posix/signal_handlers.h"

#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>

#include "platform/posix/termination.h"
#include "platform/posix/terminal_rescue.h"

namespace veka {

namespace {

// How long a requested end may take before a further signal forces it.
constexpr long long kPatienceNanoseconds = 2'000'000'000;
constexpr int kStatusAfterSignal = 128;

std::atomic<bool> suspend_requested{false};
std::atomic<bool> continued{false};
std::atomic<long long> end_requested_at{0};

long long MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void OnEndingSignal(int signal_number) {
  const long long now = MonotonicNanoseconds();
  if (TerminationSignal() != 0) {
    if (now - end_requested_at.load() > kPatienceNanoseconds) {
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
// An abort goes on to its default action (SA_RESETHAND); the terminal is given back first.
void OnAbort(int) { RescueTerminal(); }

[[noreturn]] void OnTerminate() {
  RescueTerminal();
  std::abort();
}

struct Handler {
  int signal_number;
  void (*function)(int);
  unsigned flags;
};

// SA_RESTART keeps other threads' system calls going; poll and sleeps end early all the same.
constexpr std::array<Handler, 7> kHandlers = {{
    {SIGINT, OnEndingSignal, SA_RESTART},
    {SIGTERM, OnEndingSignal, SA_RESTART},
    {SIGHUP, OnEndingSignal, SA_RESTART},
    {SIGQUIT, OnEndingSignal, SA_RESTART},
    {SIGTSTP, OnSuspend, SA_RESTART},
    {SIGCONT, OnContinue, SA_RESTART},
    {SIGABRT, OnAbort, SA_RESETHAND},
}};

}  // namespace

SignalHandlers::SignalHandlers() {
  static_assert(kHandlers.size() == kCount);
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
    if (handler.signal_number != SIGABRT) sigaddset(&set, handler.signal_number);
  }
  sigaddset(&set, SIGWINCH);
  return set;
}

}  // namespace veka
