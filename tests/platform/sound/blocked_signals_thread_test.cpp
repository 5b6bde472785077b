/*
 * Starts a thread through StartWithSignalsBlocked, has it record its own signal mask, and checks
 * that the listed signals are blocked there while the caller's mask is the same before and after.
 */
#include "platform/sound/blocked_signals_thread.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

namespace veka {
namespace {

std::vector<int> Unblocked(const sigset_t& mask, const std::vector<int>& signals) {
  std::vector<int> open;
  for (const int s : signals) {
    if (sigismember(&mask, s) != 1) open.push_back(s);
  }
  return open;
}

TEST(StartWithSignalsBlocked, NoSignalReachesTheThreadFromItsFirstInstructionAndTheCallersMaskStays) {
  const std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGUSR1, SIGALRM};
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  ASSERT_FALSE(Unblocked(before, signals).empty()) << "the test needs a caller that lets signals in";

  sigset_t inside;
  // The join comes before inside is read, as the thread writes to this local variable through the
  // reference it captured.
  StartWithSignalsBlocked([&] { pthread_sigmask(SIG_SETMASK, nullptr, &inside); }).join();
  EXPECT_EQ(Unblocked(inside, signals), std::vector<int>{});

  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(Unblocked(after, signals), Unblocked(before, signals));
}

}  // namespace
}  // namespace veka
