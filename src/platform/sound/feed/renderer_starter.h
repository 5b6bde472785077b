#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace veka {

// Starts a device's stream on a thread of its own, so that no start ever holds the program's
// thread, however long it takes (a busy sound server, a sink waking from suspend, a Bluetooth or
// HDMI output). The thread is created while every signal is blocked, so it, and the audio thread
// a sound library starts from it, inherit that mask: signals always reach the program's thread.
class RendererStarter {
 public:
  // `start` runs on the starter's thread, one call at a time, for each request; it says itself
  // how the start went (to the feed). Whatever it uses must outlive a start that never returns:
  // hand it shared ownership of that.
  explicit RendererStarter(std::function<void()> start);
  // Besides each request, every `period` while `wanted` says so: a start that only keeps the
  // device awake (the stream stops again by itself when it has nothing to play). `wanted` runs on
  // the starter's thread too, and may take its time: a request meanwhile is taken after it.
  RendererStarter(std::function<void()> start, std::chrono::milliseconds period, std::function<bool()> wanted);
  ~RendererStarter() { Stop(); }
  RendererStarter(const RendererStarter&) = delete;
  RendererStarter& operator=(const RendererStarter&) = delete;

  // Asks for a start; returns at once. Requests made while one is under way come to one more.
  void Request();
  // Takes no more requests and waits up to kLongestExitWait for a start under way. False when
  // one is still running after that: it is left to itself, and its thread and what `start`
  // holds live on until the process ends, by design; the owner must then leave alone whatever
  // that start may still touch (a sound library stuck in a start would hang on it too).
  bool Stop();

  static constexpr std::chrono::milliseconds kLongestExitWait{500};

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  bool stopped_ = false;
  bool start_left_running_ = false;
};

}  // namespace veka
