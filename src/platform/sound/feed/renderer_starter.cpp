#include "platform/sound/feed/renderer_starter.h"

#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace veka {

namespace {

// Blocks every signal in the calling thread for as long as it lives.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

struct RendererStarter::Shared {
  std::function<void()> start;
  std::chrono::milliseconds period{0};
  std::function<bool()> wanted;
  std::mutex mutex;
  std::condition_variable changed;
  bool requested = false;
  bool starting = false;
  bool ending = false;

  // Asked with the lock let go, so that a request never waits for it, and as a start is: an
  // owner that stops the starter waits for it as for a start.
  bool Wanted(std::unique_lock<std::mutex>& lock) {
    starting = true;
    lock.unlock();
    const bool start_wanted = wanted();
    lock.lock();
    starting = false;
    changed.notify_all();
    return start_wanted;
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      const auto asked = [this] { return requested || ending; };
      if (period.count() > 0) {
        if (!changed.wait_for(lock, period, asked) && !Wanted(lock) && !asked()) continue;
      } else {
        changed.wait(lock, asked);
      }
      if (ending) return;
      requested = false;
      starting = true;
      lock.unlock();
      start();
      lock.lock();
      starting = false;
      changed.notify_all();
    }
  }
};

RendererStarter::RendererStarter(std::function<void()> start) : RendererStarter(std::move(start), {}, {}) {}

RendererStarter::RendererStarter(std::function<void()> start, std::chrono::milliseconds period,
                                 std::function<bool()> wanted)
    : shared_(std::make_shared<Shared>()) {
  shared_->start = std::move(start);
  shared_->period = period;
  shared_->wanted = std::move(wanted);
  const AllSignalsBlocked blocked;
  std::thread([shared = shared_] { shared->Run(); }).detach();
}

bool RendererStarter::Stop() {
  if (stopped_) return !start_left_running_;
  stopped_ = true;
  std::unique_lock lock(shared_->mutex);
  shared_->ending = true;
  shared_->changed.notify_all();
  // The thread holds its own share, so a start that is stuck keeps what it uses.
  start_left_running_ = !shared_->changed.wait_for(lock, kLongestExitWait, [this] { return !shared_->starting; });
  return !start_left_running_;
}

void RendererStarter::Request() {
  const std::lock_guard lock(shared_->mutex);
  if (shared_->ending) return;
  shared_->requested = true;
  shared_->changed.notify_all();
}

}  // namespace veka
