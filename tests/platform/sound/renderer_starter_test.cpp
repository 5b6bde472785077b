#include "platform/sound/feed/renderer_starter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace veka {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::vector<int> Unblocked(const sigset_t& mask, const std::vector<int>& signals) {
  std::vector<int> open;
  for (const int s : signals) {
    if (sigismember(&mask, s) != 1) open.push_back(s);
  }
  return open;
}

// The audio thread a sound library starts from the start inherits its mask: no signal may reach
// it, so that signals always end the program's thread's waits. The caller's own mask stays.
TEST(RendererStarter, NoSignalReachesTheStartAndTheCallersMaskStays) {
  const std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGUSR1, SIGALRM};
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  ASSERT_FALSE(Unblocked(before, signals).empty()) << "the test needs a caller that lets signals in";

  sigset_t inside;
  std::atomic<bool> ran{false};
  {
    RendererStarter starter([&] {
      pthread_sigmask(SIG_SETMASK, nullptr, &inside);
      ran = true;
    });
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    EXPECT_EQ(Unblocked(after, signals), Unblocked(before, signals));
    starter.Request();
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(2);
    while (!ran && Clock::now() < give_up) std::this_thread::sleep_for(milliseconds(1));
    EXPECT_TRUE(starter.Stop());
  }
  ASSERT_TRUE(ran);
  EXPECT_EQ(Unblocked(inside, signals), std::vector<int>{});
}

// A request never waits for the start, and requests made while one runs come to one more start.
TEST(RendererStarter, RequestsReturnAtOnceAndThoseDuringAStartComeToOneMore) {
  std::atomic<int> starts{0};
  RendererStarter starter([&] {
    ++starts;
    std::this_thread::sleep_for(milliseconds(100));
  });
  const Clock::time_point asked = Clock::now();
  starter.Request();
  std::this_thread::sleep_for(milliseconds(20));
  for (int i = 0; i < 5; ++i) starter.Request();
  EXPECT_LT(Clock::now() - asked, milliseconds(50));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(starter.Stop());
}

// The look every period may take its time (it may open a connection to the sound server): a
// request made meanwhile returns at once and is started after it, and stopping waits for it, so
// that nothing the look uses goes away under it.
TEST(RendererStarter, ASlowLookNeverHoldsARequestAndStoppingWaitsForIt) {
  std::atomic<int> starts{0};
  std::atomic<int> looks_begun{0};
  std::atomic<int> looks_ended{0};
  auto wait_for = [](const std::atomic<int>& count, int least) {
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(2);
    while (count < least && Clock::now() < give_up) std::this_thread::sleep_for(milliseconds(1));
    return count >= least;
  };
  RendererStarter starter([&] { ++starts; }, milliseconds(10), [&] {
    ++looks_begun;
    std::this_thread::sleep_for(milliseconds(150));
    ++looks_ended;
    return false;
  });
  ASSERT_TRUE(wait_for(looks_begun, 1));
  const Clock::time_point asked = Clock::now();
  starter.Request();
  EXPECT_LT(Clock::now() - asked, milliseconds(50)) << "the request waited for the look";
  EXPECT_TRUE(wait_for(starts, 1)) << "the request made during the look was never started";

  ASSERT_TRUE(wait_for(looks_begun, 2));
  const int ended_before_stop = looks_ended;
  EXPECT_TRUE(starter.Stop());
  EXPECT_EQ(looks_ended, ended_before_stop + 1) << "the stop did not wait for the look under way";
  EXPECT_EQ(looks_begun, looks_ended);
}

}  // namespace
}  // namespace veka
