#pragma once

#include <semaphore.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/sound/feed/clock_timeline.h"
#include "platform/sound/feed/command_ring.h"
#include "platform/sound/feed/settle_history.h"
#include "platform/sound/feed/wait_check.h"
#include "platform/sound/tone_synth.h"

namespace veka {

// Carries tone requests from the program's thread to the synthesis and gives the program the
// tone queue's rule: a request waits until the tone before it has ended and returns once its own
// is heard.
//
// The synthesis is rendered by a device's callback while its stream runs; while the stream is
// stopped, starting, stalled or lost (or there is none), the program's thread moves it on with
// the clock instead (ClockTimeline), so every tone keeps its place. Whoever touches the synthesis
// holds a flag that the callback only ever tries: it never blocks and never allocates, and a
// callback that finds the synthesis taken plays silence for that buffer.
class ToneFeed {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ToneFeed(int sample_rate, WaitCheck check);
  ~ToneFeed();
  ToneFeed(const ToneFeed&) = delete;
  ToneFeed& operator=(const ToneFeed&) = delete;

  // When the renderer may stop, so that a waiting program costs no processor time for sound.
  struct PausePolicy {
    // Nothing heard for so long with nothing to play: all it has queued is silence.
    std::int64_t idle_frames = 0;  // 0: never pause
    // Nothing heard for so long while silence tones run, and at least so many of them in a row
    // (a screen that waits with silence after silence, never the gaps of sending); 0: never.
    std::int64_t silence_frames = 0;
    std::int64_t silences_in_a_row = 0;
  };
  // Gives the feed a renderer, before it first runs. `start` asks for it to be started and must
  // return at once (the start itself runs elsewhere); the program's thread calls it whenever a
  // tone that Sounds is due and the renderer is stopped. Without this, the feed takes the
  // renderer for one that runs on its own from the start and never pauses.
  void UseRenderer(const PausePolicy& policy, std::function<void()> start);
  // Starts the renderer now, with nothing to play (it stops again by itself): the device then
  // has its stream set up before the first tone. The program's thread, after UseRenderer.
  void WarmUpRenderer();
  // There is no renderer at all: the clock keeps the time, and nothing ever sounds.
  void KeepTimeAlone();

  // The program's side. Duration 0 (or less) ends the sounding tone and drops a waiting one,
  // without waiting; the end falls where the program's own timeline puts it: the moment the tone
  // it cuts was heard plus the program's time since. Anything thrown by the check comes through,
  // with the request withdrawn.
  void Tone(double frequency, double ticks);

  // The audio callback's side: `frames` frames whose first is heard at `heard_at`. False when
  // the renderer pauses: no further call until it is started again.
  bool Render(float* out, int frames, int channels, Clock::time_point heard_at) noexcept;
  // The renderer's owner, once Render will not be called again in this run (the stream's
  // "finished" notification). True when that confirms a pause Render asked for; otherwise the
  // device stopped the stream, and the renderer counts as lost.
  bool RendererFinished() noexcept;
  // Any thread: the renderer failed (its start, or its stream). From then on the clock keeps the
  // time for good.
  void MarkRendererLost() noexcept;
  bool renderer_lost() const { return state_.load(std::memory_order_acquire) == State::kLost; }
  // When the program last asked for a tone of any kind (silence included), on the steady clock.
  Clock::time_point last_request() const {
    return Clock::time_point(Clock::duration(last_request_ticks_.load(std::memory_order_relaxed)));
  }

  // Any thread: whether something other than the stream's own runs keeps the sound server's sink
  // from sleeping (a hold on it), so that a run after a long quiet is like the ones before.
  void SetSinkHeldAwake(bool held) noexcept { sink_held_awake_.store(held, std::memory_order_relaxed); }

  std::int64_t frames_rendered() const { return frames_rendered_.load(std::memory_order_acquire); }
  // The id of the latest request that has started (ids count up from 1), in the synthesis.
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
  enum class State { kNone, kClockAlone, kStopped, kStarting, kRunning, kLost };

  // The flag over the synthesis: the callback tries it, the program's thread waits its turn
  // (a callback holds it for one buffer's arithmetic).
  bool TryHold() noexcept { return !held_.test_and_set(std::memory_order_acquire); }
  void Hold() noexcept;
  void Release() noexcept { held_.clear(std::memory_order_release); }

  // Both sides, holding the synthesis.
  void TakeCommands();
  void Publish();
  std::int64_t HeardNanoseconds(std::int64_t frame) const;
  // The callback's.
  void JoinTimeline(Clock::time_point heard_at);
  Clock::time_point RunAccount(Clock::time_point heard_at, int frames);
  void Settle(Clock::time_point origin);
  bool PauseIfLongQuiet(int frames);
  // A screen that waits with silence after silence: the policy's count of them, back to back.
  bool ManySilencesInARow() const { return synth_.silences_in_a_row() >= pause_.silences_in_a_row; }
  // The program's thread's.
  Clock::time_point KeepTime();
  Clock::time_point RunUpTime() const;
  void AnchorClockOnRun();
  void TakeOverFromRenderer();
  template <typename Done>
  void WaitFor(Done done);
  void Push(const Command& command);
  void SleepUntil(Clock::time_point when);
  std::int64_t TimelineFrame() const;

  int sample_rate_;
  WaitCheck check_;
  CommandRing<Command, kRingCapacity> commands_;
  std::atomic_flag held_;

  // Whoever holds the synthesis.
  ToneSynth synth_;
  ClockTimeline clock_;
  // Changed only while holding the synthesis; read without it by the program's thread, which
  // leaves the synthesis alone while the renderer keeps the time, so as never to make it miss a
  // buffer.
  std::atomic<bool> renderer_keeps_time_{true};
  // Where the stream's frames meet the clock: `anchor_frame_` is heard at `anchor_time_`, from
  // the buffer the callback rendered last.
  std::int64_t anchor_frame_ = 0;
  Clock::time_point anchor_time_;
  std::int64_t lead_in_frames_ = 0;  // silence a joining stream plays before the synthesis
  // The renderer's present run, from a start to its pause. Its first buffers are handed over
  // before the device plays, and their account of when they are heard leaves out the sound
  // server's own part, which a later buffer's holds: until then the run keeps to its first
  // buffer's account (a moment before which nothing can be heard), and then settles.
  std::uint64_t run_id_ = 0;
  std::int64_t run_frames_ = 0;  // frames handed over in the run, silent buffers included
  Clock::time_point run_began_;
  Clock::time_point run_origin_;  // when the run's first frame is heard, by its first buffer
  bool run_settled_ = true;
  // How much later than its first buffer says the run is heard, by the runs before, when they
  // agree and the sink has had no time to sleep since: requests begun before it settles return
  // by that instead of waiting for it.
  SettleHistory settles_;
  std::optional<SettleHistory::Duration> run_expected_later_;
  // The run joined a timeline with something under way on it (a silence before a tone, say):
  // it plays that a little behind the clock, and frames that are heard late against it are
  // taken back when it settles.
  bool run_placed_ = false;
  bool run_sounded_ = false;  // it had something to be heard
  std::uint64_t published_id_ = 0;
  std::int64_t quiet_frames_ = 0;
  // A tone that Sounds and starts a run is kept for the renderer until then: a stream that runs
  // by then plays it from its first frame, and only a start slower than that costs its head.
  Clock::time_point hold_fresh_until_;

  PausePolicy pause_;
  std::function<void()> start_;

  std::atomic<State> state_{State::kNone};
  std::atomic<bool> pause_asked_{false};
  std::atomic<std::uint64_t> started_id_{0};
  std::atomic<std::int64_t> started_frame_{0};
  std::atomic<std::int64_t> started_heard_ns_{0};  // since the clock's epoch
  // The unsettled run in which that request began (0 when its heard time holds), and the latest
  // run that settled, with how much later than its first buffer said its frames are heard.
  std::atomic<std::uint64_t> started_run_{0};
  std::atomic<std::uint64_t> settled_run_{0};
  std::atomic<std::int64_t> settle_shift_ns_{0};
  std::atomic<std::int64_t> frames_rendered_{0};
  std::atomic<Clock::rep> last_request_ticks_{0};
  std::atomic<bool> sink_held_awake_{false};
  sem_t wake_;

  // The program's thread alone.
  std::uint64_t next_id_ = 0;
  // Where the program's last tone started, in frames, and when it was heard (by the program's
  // timeline: a late wake-up forgiven).
  bool last_start_known_ = false;
  std::int64_t last_start_frame_ = 0;
  Clock::time_point last_start_time_;
};

}  // namespace veka
