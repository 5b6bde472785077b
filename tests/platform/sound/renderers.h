#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/feed/renderer_starter.h"
#include "platform/sound/feed/tone_feed.h"

namespace veka::testing {

using Clock = std::chrono::steady_clock;

// Stand-ins for a device stream that run a feed's callback on a thread of their own.
inline constexpr int kRendererRate = 8000;
inline constexpr int kRendererBuffer = 64;

// A device stream, paced in real time: a run's buffer k is heard at the run's start plus
// `latency` plus k periods, by the device's own clock, however late its thread renders it.
// With `prefill_buffers`, a run's first buffers are asked for at once, to fill the device's
// queue, and say they are heard `unheard_latency` sooner than they are (the sound server's part
// of the latency is left out until the device plays); the device begins to play that much after
// the start, and the next buffer comes a period after that. `fill_stall` holds the thread up
// before the second of them, as a loaded machine may (the device still plays on time).
// `later_by_run` makes the stream's runs, one by one, heard that much later than its first
// buffers say (the last given holds for every run after). `says_later_by_run` makes every buffer
// of a run, the device's own too, say it is heard that much later than it is, run by run in the
// same way: an account a little off, differently in each run, which nothing in the run shows.
// It stops when the feed pauses it and says so `confirm_after` later, as a sound library's
// "finished" notification does; a start (from the starter's thread) takes `start_delay`.
// Everything it renders is kept with the moment it is really heard.
class DeviceStream {
 public:
  struct Options {
    std::chrono::microseconds latency{0};
    std::chrono::microseconds start_delay{0};
    std::chrono::microseconds confirm_after{0};
    int prefill_buffers = 0;
    std::chrono::microseconds unheard_latency{0};
    std::chrono::microseconds fill_stall{0};
    std::vector<std::chrono::microseconds> later_by_run{};
    std::vector<std::chrono::microseconds> says_later_by_run{};
  };
  DeviceStream(ToneFeed& feed, Options options)
      : feed_(feed), options_(options), thread_([this] { Run(); }) {}
  ~DeviceStream() {
    stop_ = true;
    thread_.join();
  }
  DeviceStream(const DeviceStream&) = delete;
  DeviceStream& operator=(const DeviceStream&) = delete;

  // The starter's job: a start as slow as asked, then a run. As a sound library's start, it
  // begins once the run before has ended and said so.
  void Start() {
    ++starts_;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while ((running_ || confirming_) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(options_.start_delay);
    const std::lock_guard lock(mutex_);
    run_start_ = Clock::now();
    running_ = true;
  }
  bool running() const { return running_; }
  int starts() const { return starts_; }
  // Waits (at most a few seconds) until the stream has stopped; false if it never does.
  bool AwaitPause() const {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (running_ && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !running_;
  }
  // When each tone that Sounds was first heard: the first loud sample after a stretch of
  // silence of at least `gap` frames (a tone's rise reaches this level within a few samples).
  std::vector<Clock::time_point> Onsets(int gap = kRendererBuffer) const {
    const std::lock_guard lock(mutex_);
    std::vector<Clock::time_point> onsets;
    int quiet = gap;
    for (const Buffer& buffer : heard_) {
      for (std::size_t i = 0; i < buffer.samples.size(); ++i) {
        if (std::abs(buffer.samples[i]) < kOnsetLevel) {
          ++quiet;
          continue;
        }
        if (quiet >= gap) onsets.push_back(buffer.heard_at + FrameTime(static_cast<std::int64_t>(i)));
        quiet = 0;
      }
    }
    return onsets;
  }

  // When each tone that Sounds was last heard: the moment after the last loud sample before a
  // stretch of silence of at least `gap` frames (or the end of the recording).
  std::vector<Clock::time_point> Ends(int gap = kRendererBuffer) const {
    const std::lock_guard lock(mutex_);
    std::vector<Clock::time_point> ends;
    bool sounding = false;
    Clock::time_point last_loud;
    int quiet = 0;
    for (const Buffer& buffer : heard_) {
      for (std::size_t i = 0; i < buffer.samples.size(); ++i) {
        if (std::abs(buffer.samples[i]) >= kOnsetLevel) {
          last_loud = buffer.heard_at + FrameTime(static_cast<std::int64_t>(i) + 1);
          sounding = true;
          quiet = 0;
        } else if (sounding && ++quiet == gap) {
          ends.push_back(last_loud);
          sounding = false;
        }
      }
    }
    if (sounding) ends.push_back(last_loud);
    return ends;
  }

  static constexpr float kOnsetLevel = 0.001f;

  static Clock::duration FrameTime(std::int64_t frames) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(frames * 1'000'000'000 / kRendererRate));
  }

 private:
  struct Buffer {
    Clock::time_point heard_at;
    std::vector<float> samples;
  };
  // A run's share of a list given run by run, the last holding for every run after.
  static std::chrono::microseconds OfRun(const std::vector<std::chrono::microseconds>& by_run, int run) {
    if (by_run.empty()) return std::chrono::microseconds(0);
    return by_run[std::min<std::size_t>(static_cast<std::size_t>(run), by_run.size() - 1)];
  }
  void Run() {
    std::vector<float> buffer(kRendererBuffer);
    std::int64_t index = 0;
    Clock::time_point start;
    bool was_running = false;
    int run = 0;
    std::chrono::microseconds latency = options_.latency;
    std::chrono::microseconds unheard = options_.unheard_latency;
    std::chrono::microseconds says_later{0};
    while (!stop_) {
      if (!running_) {
        was_running = false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      if (!was_running) {
        const std::lock_guard lock(mutex_);
        start = run_start_;
        index = 0;
        was_running = true;
        const std::chrono::microseconds extra = OfRun(options_.later_by_run, run);
        latency = options_.latency + extra;
        unheard = options_.unheard_latency + extra;
        says_later = OfRun(options_.says_later_by_run, run);
        ++run;
      }
      const bool filling = index < options_.prefill_buffers;
      const Clock::time_point paced = options_.prefill_buffers > 0
                                          ? start + unheard + FrameTime((index - options_.prefill_buffers + 1) * kRendererBuffer)
                                          : start + FrameTime(index * kRendererBuffer);
      std::this_thread::sleep_until(filling ? start : paced);
      if (filling && index == 1) std::this_thread::sleep_for(options_.fill_stall);
      const Clock::time_point heard_at = start + latency + FrameTime(index * kRendererBuffer);
      const bool go_on =
          feed_.Render(buffer.data(), kRendererBuffer, 1, (filling ? heard_at - unheard : heard_at) + says_later);
      {
        const std::lock_guard lock(mutex_);
        heard_.push_back({heard_at, buffer});
      }
      ++index;
      if (!go_on) {
        confirming_ = true;
        running_ = false;
        std::this_thread::sleep_for(options_.confirm_after);
        feed_.RendererFinished();
        confirming_ = false;
      }
    }
  }

  ToneFeed& feed_;
  Options options_;
  mutable std::mutex mutex_;
  std::vector<Buffer> heard_;
  Clock::time_point run_start_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> confirming_{false};
  std::atomic<int> starts_{0};
  std::thread thread_;
};

// A device stream that runs from the start and is never paused (the feed is given no renderer
// of its own to start, so it waits for this one).
class FreeRenderer {
 public:
  explicit FreeRenderer(ToneFeed& feed, DeviceStream::Options options = {}) : stream_(feed, options) {
    stream_.Start();
  }
  DeviceStream& stream() { return stream_; }

 private:
  DeviceStream stream_;
};

// A feed with a device stream that it starts through a starter, as the real output is wired:
// the stream is stopped until the first tone that Sounds.
struct Device {
  Device(int rate, const ToneFeed::PausePolicy& policy, DeviceStream::Options options)
      : feed(rate, [] {}), stream(feed, options), starter([this] { stream.Start(); }) {
    feed.UseRenderer(policy, [this] { starter.Request(); });
  }
  ToneFeed feed;
  DeviceStream stream;
  RendererStarter starter;
};

}  // namespace veka::testing
