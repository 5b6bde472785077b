#include "platform/sound/tone_feed.h"

#include <cerrno>
#include <ctime>

#include "platform/sound/tone_timing.h"

namespace veka {

namespace {

// True when the slice ran out without a post.
bool SleepOneSlice(sem_t& semaphore) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  constexpr long kNanosecondsPerSecond = 1'000'000'000;
  deadline.tv_nsec += std::chrono::duration_cast<std::chrono::nanoseconds>(kWaitSlice).count();
  if (deadline.tv_nsec >= kNanosecondsPerSecond) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= kNanosecondsPerSecond;
  }
  while (sem_clockwait(&semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno != EINTR) return true;  // ETIMEDOUT
  }
  return false;
}

}  // namespace

ToneFeed::ToneFeed(int sample_rate, WaitCheck check, int stalled_slices)
    : sample_rate_(sample_rate), check_(std::move(check)), stalled_slices_(stalled_slices), synth_(sample_rate) {
  sem_init(&wake_, 0, 0);
}

ToneFeed::~ToneFeed() { sem_destroy(&wake_); }

void ToneFeed::MarkRendererStopped() noexcept {
  renderer_stopped_.store(true, std::memory_order_release);
  sem_post(&wake_);
}

void ToneFeed::PauseWhenQuiet(std::int64_t quiet_frames, std::function<bool()> resume) {
  pause_after_frames_ = quiet_frames;
  resume_ = std::move(resume);
}

bool ToneFeed::PauseIfLongQuiet(int frames) noexcept {
  if (pause_after_frames_ <= 0) return false;
  quiet_frames_ = synth_.IsQuiet() ? quiet_frames_ + frames : 0;
  // A request that arrived meanwhile keeps the renderer going; one that arrives after this look
  // finds the renderer paused and resumes it.
  if (quiet_frames_ < pause_after_frames_ || !commands_.IsEmpty()) return false;
  quiet_frames_ = 0;
  paused_.store(true, std::memory_order_release);
  sem_post(&wake_);
  return true;
}

bool ToneFeed::ResumeIfPaused() {
  if (!paused_.exchange(false, std::memory_order_acq_rel)) return true;
  if (resume_()) return true;
  renderer_stopped_.store(true, std::memory_order_release);
  return false;
}

bool ToneFeed::Render(float* out, int frames, int channels) noexcept {
  Command command;
  while (commands_.TryPop(command)) {
    if (command.cut) {
      synth_.Cut();
    } else {
      synth_.Queue(command.request);
    }
  }
  synth_.Render(out, frames, channels);
  frames_rendered_.store(synth_.frames_rendered(), std::memory_order_release);
  if (synth_.started_id() != published_id_) {
    published_id_ = synth_.started_id();
    started_id_.store(published_id_, std::memory_order_release);
    sem_post(&wake_);
  }
  return !PauseIfLongQuiet(frames);
}

// A callback runs every few milliseconds. Counting whole slices without one, rather than reading
// the clock, keeps a program that was suspended and resumed (Ctrl-Z) from looking like a lost device.
template <typename Done>
ToneFeed::Outcome ToneFeed::WaitFor(Done done) {
  int silent_slices = 0;
  std::int64_t last_frames = frames_rendered();
  while (!done()) {
    if (renderer_stopped_.load(std::memory_order_acquire) || !ResumeIfPaused()) return Outcome::kRendererStopped;
    check_();
    const bool timed_out = SleepOneSlice(wake_);
    const std::int64_t frames = frames_rendered();
    if (frames != last_frames) {
      last_frames = frames;
      silent_slices = 0;
    } else if (timed_out && ++silent_slices >= stalled_slices_) {
      return Outcome::kRendererStopped;
    }
  }
  return Outcome::kDone;
}

ToneFeed::Outcome ToneFeed::Push(const Command& command) {
  return WaitFor([&] { return commands_.TryPush(command); });
}

ToneFeed::Outcome ToneFeed::Tone(double frequency, double ticks) {
  if (renderer_stopped_.load(std::memory_order_acquire)) return Outcome::kRendererStopped;
  if (!(ticks > 0)) return Push({.cut = true, .request = {}});

  const ToneRequest request{.id = ++next_id_, .frequency = frequency, .units = UnitsOfTicks(ticks)};
  try {
    const Outcome pushed = Push({.cut = false, .request = request});
    if (pushed != Outcome::kDone) return pushed;
    if (!ResumeIfPaused()) return Outcome::kRendererStopped;
    return WaitFor([&] { return started_id() >= request.id; });
  } catch (...) {
    // The program is ending: the tone it no longer waits for must not sound on its own.
    commands_.TryPush({.cut = true, .request = {}});
    throw;
  }
}

}  // namespace veka
