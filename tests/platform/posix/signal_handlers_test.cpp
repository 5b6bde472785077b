#include "platform/posix/signal_handlers.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace veka {
namespace {

struct NotedSignal {
  int signal_number;
  const char* name;
  bool (*take)() noexcept;
};

// The signals that are only noted, for the program to act on at its next look: each is taken
// once, and while the handlers are in it neither stops the process nor goes unseen.
TEST(SignalHandlers, ANotedSignalIsTakenOnceAndTheHandlerBeforeComesBackAfter) {
  const NotedSignal noted[] = {
      {SIGWINCH, "SIGWINCH", &SignalHandlers::TakeResized},
      {SIGTSTP, "SIGTSTP", &SignalHandlers::TakeSuspendRequest},
      {SIGCONT, "SIGCONT", &SignalHandlers::TakeContinued},
  };
  for (const NotedSignal& signal : noted) {
    SCOPED_TRACE(signal.name);
    struct sigaction before {};
    ::sigaction(signal.signal_number, nullptr, &before);
    {
      const SignalHandlers handlers;
      signal.take();  // whatever an earlier test left
      EXPECT_FALSE(signal.take());
      ::raise(signal.signal_number);
      EXPECT_TRUE(signal.take());
      EXPECT_FALSE(signal.take());
    }
    struct sigaction after {};
    ::sigaction(signal.signal_number, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
  }
}

}  // namespace
}  // namespace veka
