#pragma once

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/sound/command_ring.h"
#include "platform/sound/tone_synth.h"
#include "platform/sound/wait_check.h"

namespace veka {

// Carries tone requests from the program's thread to the synthesis that an audio callback runs,
// and gives the program the tone queue's blocking rule: a request waits until the tone before it
// has ended and returns once its own has started.
//
// The callback side never blocks and never allocates: requests arrive through a lock-free ring,
// progress goes back through atomics, and the waiting caller is woken with a semaphore post.
//
// A renderer may pause while nothing can be heard (see PauseWhenQuiet). The synthesis then
// belongs to the program's thread, which keeps the tone queue's time on the steady clock from
// the frame and moment of the pause, until a request must be heard and the renderer is resumed.
// Ownership passes with two counts: pauses the renderer's owner has confirmed (RendererFinished,
// after the last Render of that run) and resumes the program's thread has made.
class ToneFeed {
 public:
  using Clock = std::chrono::steady_clock;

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

  // When the renderer may pause, so that a waiting program costs no processor time for sound.
  struct PausePolicy {
    // Nothing heard for so long with nothing to play: all it has queued is silence.
    std::int64_t idle_frames = 0;  // 0: never pause
    // Nothing heard for so long while silence tones run, and at least so many of them in a row.
    // A renderer started again places what follows by the clock, not to the sample, so this is
    // for a screen that waits with silence after silence (the straight key with no key held),
    // never for the gaps of sending, which are a few silences long.
    std::int64_t silence_frames = 0;
    std::int64_t silences_in_a_row = 0;
  };
  // The next request that must be heard calls `resume` on the program's thread, which restarts
  // the renderer (false when it cannot). Set up before the renderer first runs.
  void PauseWhenQuiet(const PausePolicy& policy, std::function<bool()> resume);

  // The program's side. Duration 0 (or less) ends the sounding tone and drops a waiting one,
  // without waiting; the end falls where the program's own timeline puts it: the start of the
  // tone it cuts plus the time the program took since that tone started. Anything thrown by the
  // check comes through, with the request withdrawn.
  Outcome Tone(double frequency, double ticks);

  // The audio callback's side. False when the renderer pauses: no further call until resumed.
  bool Render(float* out, int frames, int channels) noexcept;
  // The renderer's owner, on any thread, once Render will not be called again in this run (the
  // stream's "finished" notification): confirms a pause that Render asked for, or else tells
  // that the device stopped the renderer.
  void RendererFinished() noexcept;
  // Any thread: the device was lost.
  void MarkRendererStopped() noexcept;

  std::int64_t frames_rendered() const { return frames_rendered_.load(std::memory_order_acquire); }
  // The id of the latest request that has started (ids count up from 1).
  std::uint64_t started_id() const { return started_id_.load(std::memory_order_acquire); }
  // The frame on which that request began; read after started_id.
  std::int64_t started_frame() const { return started_frame_.load(std::memory_order_relaxed); }
  int sample_rate() const { return sample_rate_; }

 private:
  struct Command {
    bool cut = false;
    ToneRequest request;  // for a cut, only request.timeline_frame counts
  };
  static constexpr std::size_t kRingCapacity = 64;

  template <typename Done>
  Outcome WaitFor(Done done);
  Outcome Push(const Command& command);
  // Both by whoever holds the synthesis.
  void TakeCommands();
  void Publish();
  bool PauseIfLongQuiet(int frames);
  // The program's thread, while the renderer is paused.
  bool RendererPaused() const { return pauses_.load(std::memory_order_acquire) != resumes_; }
  void KeepTimeWhilePaused();
  bool ResumeIfAudible();
  Clock::time_point NextBoundaryWhilePaused() const;
  std::int64_t TimelineFrame() const;

  int sample_rate_;
  WaitCheck check_;
  int stalled_slices_;
  CommandRing<Command, kRingCapacity> commands_;
  // The renderer's while it runs, the program's thread's while it is paused.
  ToneSynth synth_;
  std::uint64_t published_id_ = 0;
  std::int64_t quiet_frames_ = 0;  // nothing heard for this long
  // Where the renderer's present run began, in frames and on the clock, taken by its first
  // Render: a renderer runs ahead of the clock by what it has queued.
  bool fresh_run_ = true;
  std::int64_t run_start_frame_ = 0;
  Clock::time_point run_start_time_;
  // The frame being heard when the renderer paused, and when that was: the clock carries on from
  // there, so that a renderer started again, with nothing queued, plays the rest of a run where
  // the one before would have. Written before the pause is asked for, read by the program's
  // thread after it was confirmed.
  std::int64_t pause_frame_ = 0;
  Clock::time_point pause_time_;

  PausePolicy pause_;
  std::function<bool()> resume_;

  std::atomic<bool> pause_asked_{false};
  std::atomic<std::uint64_t> pauses_{0};
  std::uint64_t resumes_ = 0;  // the program's thread alone
  std::atomic<std::uint64_t> started_id_{0};
  std::atomic<std::int64_t> started_frame_{0};
  std::atomic<std::int64_t> frames_rendered_{0};
  std::atomic<bool> renderer_stopped_{false};
  sem_t wake_;

  // The program's thread alone.
  std::uint64_t next_id_ = 0;
  // Where the program's last tone started, in frames, and when the program learnt of it.
  bool last_start_known_ = false;
  std::int64_t last_start_frame_ = 0;
  Clock::time_point last_start_time_;
};

}  // namespace veka
