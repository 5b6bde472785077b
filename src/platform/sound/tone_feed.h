#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/sound/command_ring.h"
#include "platform/sound/wait_check.h"
#include "platform/sound/tone_synth.h"

namespace veka {

// Carries tone requests from the program's thread to the synthesis that an audio callback runs,
// and gives the program the tone queue's blocking rule: a request waits until the tone before it
// has ended and returns once its own has started.
//
// The callback side never blocks and never allocates: requests arrive through a lock-free ring,
// progress goes back through atomics, and the waiting caller is woken with a semaphore post.
class ToneFeed {
 public:
  enum class Outcome {
    kDone,
    // The callback stopped running (the device was lost); the request may not have sounded.
    kRendererStopped,
  };

  // When no callback has run for `stalled_slices` wait slices in a row, the device counts as lost.
  static constexpr int kStalledSlices = 100;  // about a second
  ToneFeed(int sample_rate, WaitCheck check, int stalled_slices = kStalledSlices);
  ~ToneFeed();
  ToneFeed(const ToneFeed&) = delete;
  ToneFeed& operator=(const ToneFeed&) = delete;

  // Lets the renderer pause itself after `quiet_frames` of silence with nothing to play, so that
  // an idle program costs no processor time for sound; the next request then calls `resume` on
  // the program's thread, which restarts the renderer (false when it cannot). Set up before the
  // renderer first runs.
  void PauseWhenQuiet(std::int64_t quiet_frames, std::function<bool()> resume);

  // The program's side. Duration 0 (or less) ends the sounding tone and drops a waiting one,
  // without waiting. Anything thrown by the check comes through, with the request withdrawn.
  Outcome Tone(double frequency, double ticks);

  // The audio callback's side. False when the renderer pauses: no further call until resumed.
  bool Render(float* out, int frames, int channels) noexcept;
  // Any thread, for instance the stream's "finished" notification.
  void MarkRendererStopped() noexcept;

  std::int64_t frames_rendered() const { return frames_rendered_.load(std::memory_order_acquire); }
  // The id of the latest request the callback has started (ids count up from 1).
  std::uint64_t started_id() const { return started_id_.load(std::memory_order_acquire); }
  int sample_rate() const { return sample_rate_; }

 private:
  struct Command {
    bool cut = false;
    ToneRequest request;
  };
  static constexpr std::size_t kRingCapacity = 64;

  template <typename Done>
  Outcome WaitFor(Done done);
  Outcome Push(const Command& command);
  bool ResumeIfPaused();
  bool PauseIfLongQuiet(int frames) noexcept;

  int sample_rate_;
  WaitCheck check_;
  int stalled_slices_;
  CommandRing<Command, kRingCapacity> commands_;
  ToneSynth synth_;  // after construction, touched by the callback alone
  std::uint64_t published_id_ = 0;  // the callback's own copy of what it last published
  std::int64_t pause_after_frames_ = 0;  // 0: never pause
  std::int64_t quiet_frames_ = 0;        // the callback's count of silence rendered in a row
  std::function<bool()> resume_;
  std::atomic<bool> paused_{false};
  std::atomic<std::uint64_t> started_id_{0};
  std::atomic<std::int64_t> frames_rendered_{0};
  std::atomic<bool> renderer_stopped_{false};
  sem_t wake_;
  std::uint64_t next_id_ = 0;  // the program's thread alone
};

}  // namespace veka
