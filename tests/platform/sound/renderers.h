#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sound/tone_feed.h"

namespace veka::testing {

// Stand-ins for a device stream that run a feed's callback on a thread of their own.
inline constexpr int kRendererRate = 8000;
inline constexpr int kRendererBuffer = 64;

// Keeps going, like a device that is never paused, about sixteen times faster than real time.
class FreeRenderer {
 public:
  explicit FreeRenderer(ToneFeed& feed) : feed_(feed), thread_([this] { Run(); }) {}
  ~FreeRenderer() {
    stop_ = true;
    thread_.join();
  }
  FreeRenderer(const FreeRenderer&) = delete;
  FreeRenderer& operator=(const FreeRenderer&) = delete;

 private:
  void Run() {
    std::vector<float> buffer(kRendererBuffer);
    while (!stop_) {
      feed_.Render(buffer.data(), kRendererBuffer, 1);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  ToneFeed& feed_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Stops when the feed pauses it and says so `confirm_after` later, as a sound library's
// "finished" notification does (perhaps late); runs again when resumed. Paced like a device, a
// buffer at a time in real time, since the feed keeps the time of a paused run on the clock.
class PausingRenderer {
 public:
  explicit PausingRenderer(ToneFeed& feed, std::chrono::microseconds confirm_after = {})
      : feed_(feed), confirm_after_(confirm_after), thread_([this] { Run(); }) {}
  ~PausingRenderer() {
    stop_ = true;
    thread_.join();
  }
  PausingRenderer(const PausingRenderer&) = delete;
  PausingRenderer& operator=(const PausingRenderer&) = delete;

  // The feed's resume.
  bool Resume() {
    ++resumes_;
    running_ = true;
    return true;
  }
  bool running() const { return running_; }
  int resumes() const { return resumes_; }
  // Waits (at most a few seconds) until the renderer has stopped; false if it never does.
  bool AwaitPause() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running_ && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !running_;
  }

 private:
  void Run() {
    std::vector<float> buffer(kRendererBuffer);
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
      if (running_ && !feed_.Render(buffer.data(), kRendererBuffer, 1)) {
        running_ = false;
        std::this_thread::sleep_for(confirm_after_);
        feed_.RendererFinished();
      }
      next = std::max(next + kPeriod, std::chrono::steady_clock::now() - kPeriod);
      std::this_thread::sleep_until(next);
    }
  }
  static constexpr std::chrono::microseconds kPeriod{1'000'000 * kRendererBuffer / kRendererRate};
  ToneFeed& feed_;
  std::chrono::microseconds confirm_after_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{true};
  std::atomic<int> resumes_{0};
  std::thread thread_;
};

// A feed that may pause, and the renderer it resumes: the feed learns how to resume the renderer
// before the renderer first runs, as a device's output sets it up.
struct PausingDevice {
  PausingDevice(int rate, const ToneFeed::PausePolicy& policy, std::chrono::microseconds confirm_after = {})
      : feed(rate, [] {}) {
    feed.PauseWhenQuiet(policy, [this] { return renderer->Resume(); });
    renderer.emplace(feed, confirm_after);
  }
  ToneFeed feed;
  std::optional<PausingRenderer> renderer;
};

}  // namespace veka::testing
