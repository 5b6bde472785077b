#include "platform/posix/termination.h"

#include <atomic>

#include "core/machine.h"

namespace veka {

namespace {
// A lock-free atomic is the one kind of shared state a signal handler may touch.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> requested_signal{0};
}  // namespace

void RequestTermination(int signal_number) noexcept {
  int expected = 0;
  // The first signal wins; a second one while unwinding changes nothing.
  requested_signal.compare_exchange_strong(expected, signal_number);
}

int TerminationSignal() noexcept { return requested_signal.load(); }

void ThrowIfTerminationRequested() {
  const int signal_number = requested_signal.load();
  if (signal_number != 0) throw Interrupted(signal_number);
}

}  // namespace veka
