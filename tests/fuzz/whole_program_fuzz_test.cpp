#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <map>
#include <string>
#include <thread>

#include "core/app.h"
#include "fuzz/fuzz_machine.h"
#include "fuzz/random_keys.h"
#include "shell/start_up.h"

namespace veka::fuzz {
namespace {

// A program that stops calling the machine at all (a loop that neither polls nor sounds) would
// hang the test; this ends the process with a plain message instead.
class Watchdog {
 public:
  Watchdog(const std::atomic<std::uint64_t>& progress, std::string what)
      : progress_(progress), what_(std::move(what)), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    woken_.notify_one();
    thread_.join();
  }

 private:
  static constexpr std::chrono::seconds kStall{60};

  void Watch() {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = progress_.load();
    while (!woken_.wait_for(lock, kStall, [this] { return done_; })) {
      const std::uint64_t now = progress_.load();
      if (now == seen) {
        std::fprintf(stderr, "the program ran %lld s without polling a key or sounding a tone (%s)\n",
                     static_cast<long long>(kStall.count()), what_.c_str());
        std::abort();
      }
      seen = now;
    }
  }

  const std::atomic<std::uint64_t>& progress_;
  std::string what_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  std::thread thread_;
};

struct FuzzRun {
  std::uint64_t keys_typed = 0;
  std::uint64_t keys_read = 0;
  int sessions = 0;
  int exits = 0;  // sessions the user ended through the main menu's entry 0
  std::size_t tones = 0;
  std::map<std::string, std::uint64_t> polls_on;
  std::optional<std::string> failure;
};

// Types `total` random keys from `seed` into fresh runs of the whole program, at most
// `per_session` into each: a session starts the program anew and ends when its keys are used up
// or the user leaves the program. Every fourth session runs with a stopped clock.
FuzzRun Fuzz(std::uint64_t seed, std::uint64_t total, std::uint64_t per_session) {
  FuzzRun run;
  RandomKeys keys(seed);
  std::atomic<std::uint64_t> progress{0};
  Watchdog watchdog(progress, "seed " + std::to_string(seed));
  while (run.keys_typed < total && !run.failure) {
    FuzzMachine vm(progress, keys, std::min(per_session, total - run.keys_typed));
    if (run.sessions % 4 == 3) vm.StopClock();
    App app(vm);
    vm.Watch(app);
    auto failed = [&](const std::string& why) {
      run.failure = "seed " + std::to_string(seed) + ", session " + std::to_string(run.sessions + 1) +
                    " (from key " + std::to_string(run.keys_typed + 1) + " of the run): " + why;
    };
    try {
      StartUp(app);
      ++run.exits;
    } catch (const SessionOver&) {
    } catch (const RuleBroken& e) {
      failed(e.what());
    } catch (const testing::KeysRanOut& e) {
      failed(std::string(e.what()) + "\n" + vm.Situation());
    } catch (const std::exception& e) {
      failed(std::string("the program threw: ") + e.what() + "\n" + vm.Situation());
    }
    run.keys_typed += vm.keys_typed();
    run.keys_read += vm.keys_read();
    run.tones += vm.tones().size();
    for (const auto& [where, polls] : vm.polls_on()) run.polls_on[where] += polls;
    ++run.sessions;
  }
  return run;
}

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

TEST(WholeProgramFuzz, RandomKeysThroughEveryScreenKeepEveryRule) {
  for (std::uint64_t seed : {1, 2, 3, 4}) {
    const FuzzRun run = Fuzz(seed, 5000, 1000);
    ASSERT_FALSE(run.failure) << *run.failure;
    // The keys reached the program (a few are lost to bursts into the full key buffer), and the
    // program was left through its menu and started again.
    EXPECT_GT(run.keys_read, run.keys_typed * 9 / 10) << "seed " << seed;
    EXPECT_GT(run.exits, 0) << "seed " << seed;
    for (const char* title : {"Telvanor Menu", "Initial Setup Menu", "Adjust Pitch",
                              "Set Length Of Each DIT, DAH, SPACE And PAUSE"}) {
      EXPECT_TRUE(run.polls_on.contains(title)) << "seed " << seed << " never reached " << title;
    }
  }
}

TEST(WholeProgramFuzz, TheSameSeedTypesTheSameKeysAndHearsTheSameTones) {
  const FuzzRun first = Fuzz(7, 1200, 300);
  const FuzzRun second = Fuzz(7, 1200, 300);
  ASSERT_FALSE(first.failure) << *first.failure;
  EXPECT_EQ(first.keys_read, second.keys_read);
  EXPECT_EQ(first.tones, second.tones);
  EXPECT_EQ(first.exits, second.exits);
}

// The long run, for the bench: VEKA_FUZZ_KEYS keys from VEKA_FUZZ_SEED (default 1) on.
TEST(WholeProgramFuzz, LongRun) {
  const std::uint64_t total = FromEnvironment("VEKA_FUZZ_KEYS", 0);
  if (total == 0) GTEST_SKIP() << "set VEKA_FUZZ_KEYS to run it";
  const std::uint64_t seed = FromEnvironment("VEKA_FUZZ_SEED", 1);
  const auto start = std::chrono::steady_clock::now();
  const FuzzRun run = Fuzz(seed, total, 5000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(run.failure) << *run.failure;
  std::printf("fuzz: seed %llu, %llu keys typed, %llu read, %d sessions, %d left through entry 0, "
              "%zu tones, %.1f s\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(run.keys_typed),
              static_cast<unsigned long long>(run.keys_read), run.sessions, run.exits, run.tones,
              seconds);
  for (const auto& [where, polls] : run.polls_on) {
    std::printf("fuzz: %llu key polls on %s\n", static_cast<unsigned long long>(polls), where.c_str());
  }
}

}  // namespace
}  // namespace veka::fuzz
