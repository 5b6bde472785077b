#include "platform/sound/feed/tone_feed.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <thread>

#include "platform/sound/tone_timing.h"

namespace veka {

namespace {

using std::chrono::nanoseconds;

// Beyond this the steady clock and a device's own clock may have drifted apart by more than a
// sample or so; a cut after so long a tone ends it where the sound has got to.
constexpr std::chrono::seconds kTimelineHorizon{10};
// How long a tone that starts a run waits for a stream being started to take it. A start takes
// about a millisecond; a slower one costs the tone's head (it is heard from where it stands on
// the clock) instead of shifting the tone and everything after it.
constexpr std::chrono::milliseconds kFreshToneGrace{50};
// A running stream calls back every few milliseconds. One that has not for so long (a machine
// under load, a server that holds its clients up) no longer keeps the time: the clock does,
// until its next buffer joins it again.
constexpr std::chrono::milliseconds kStallTime{250};
// The program's timeline runs on from the moment a request returns, which it takes for the
// moment its tone was heard: a wake-up that the machine's load made late, up to this much, is not
// the program's time, and a cut that follows at once still falls on the tone's start. On a loaded
// machine a symbol's gap with no pause after it came out 2.6 ms long, as such a wake-up makes it.
// A thread held up for longer has truly lost the time, and a cut counts it.
constexpr std::chrono::milliseconds kForgivenWakeLateness{5};
// A pause of some ticks while the stream is stopped is often the lead-in to sound (the
// preparation before a test), and the tone after it is asked for only as the pause's last tick
// begins. A stream started then has that tick to settle in, and its first buffers may say it is
// heard up to 49 ms sooner than it is: the tone lost its head (26 ms, seen once in a random
// test's first element). So the stream is started this long before such a pause ends; if nothing
// sounds after it, it stops again once idle. Not for the single ticks of silence a screen sends
// while it waits, nor once a screen has sent many in a row.
constexpr std::chrono::milliseconds kRunUpBeforeAPauseEnds{100};
constexpr std::int64_t kLeastRunUpPauseUnits = 4 * kUnitsPerTick;

// A stream started afresh is handed its first buffers at once, to fill the device's queue, and
// what they say of when they are heard counts only what is queued ahead of them; the next buffer
// comes when the device has played a period, and its account holds the sound server's part too.
// Measured on a private PulseAudio: six buffers within 2 ms, the next 11 ms after the first, and
// by its account the run's first frame heard later than the first buffer said: 0 to 1.2 ms with
// a client recording the server in 1 ms blocks, 1.4 to 8.6 ms with one in its default blocks,
// and up to 49 ms for a process's very first stream or one started soon after the one before
// (its next buffer then comes as much later). A buffer at least this long after a run's first is
// taken for one of the device's own when it says the run is heard later than the first did, or
// once most of a period has gone by since the first: the device asks for its own only when it has
// played a period. Before that, one that says nothing later is still the queue's, handed over late
// by a thread held up while the queue fills (a loaded machine; seen 4-5 ms, and the tone that
// started the stream returned that much before it was heard).
constexpr std::chrono::milliseconds kAccountSettles{4};
constexpr std::chrono::microseconds kAccountSaysLater{250};
constexpr double kPeriodBeforeTheDevicesOwn = 0.9;
// A sound server suspends a sink that no stream has used for a while (5 s by default in
// PulseAudio and PipeWire), and one woken up may well be heard later than before: a run is taken
// to be like the ones before only if the last began within that, or the sink is held awake.
constexpr std::chrono::seconds kSinkMaySleepAfter{5};
// What a run's settled account says of when its frames are heard is itself off by a little, and
// differently in every run: through PortAudio and a sound server's ALSA plugin its later buffers
// drift from it, over a second or so, by -0.33 to +0.38 ms (29 runs), and a tone placed by one run
// against the clock another left came -0.21 to +0.58 ms off its place (110 turns of the receiver
// at a silent pitch). A run that joins a timeline with something under way therefore plays it this
// much behind the clock: a tone after a stopped stream may come that much later, never earlier.
constexpr std::chrono::microseconds kJoinBehindTheTimeline{300};

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

timespec MonotonicTime(ToneFeed::Clock::time_point when) {
  const nanoseconds since_epoch = when.time_since_epoch();
  return {static_cast<time_t>(since_epoch.count() / kNanosecondsPerSecond),
          static_cast<long>(since_epoch.count() % kNanosecondsPerSecond)};
}

// Ends at `when`, on a post, or on a signal (a wait on a semaphore is never restarted after a
// handler), whichever comes first.
void SleepOn(sem_t& semaphore, ToneFeed::Clock::time_point when) {
  const timespec deadline = MonotonicTime(when);
  sem_clockwait(&semaphore, CLOCK_MONOTONIC, &deadline);
}

}  // namespace

ToneFeed::ToneFeed(int sample_rate, WaitCheck check)
    : sample_rate_(sample_rate),
      check_(std::move(check)),
      synth_(sample_rate),
      clock_(sample_rate),
      anchor_time_(Clock::now()) {
  sem_init(&wake_, 0, 0);
}

ToneFeed::~ToneFeed() { sem_destroy(&wake_); }

void ToneFeed::UseRenderer(const PausePolicy& policy, std::function<void()> start) {
  pause_ = policy;
  start_ = std::move(start);
  renderer_keeps_time_.store(false, std::memory_order_release);
  state_.store(State::kStopped, std::memory_order_release);
}

void ToneFeed::WarmUpRenderer() {
  State stopped = State::kStopped;
  if (state_.compare_exchange_strong(stopped, State::kStarting, std::memory_order_acq_rel)) start_();
}

void ToneFeed::KeepTimeAlone() {
  renderer_keeps_time_.store(false, std::memory_order_release);
  state_.store(State::kClockAlone, std::memory_order_release);
}

void ToneFeed::MarkRendererLost() noexcept {
  state_.store(State::kLost, std::memory_order_release);
  sem_post(&wake_);
}

bool ToneFeed::RendererFinished() noexcept {
  if (pause_asked_.exchange(false, std::memory_order_acq_rel)) return true;
  MarkRendererLost();
  return false;
}

void ToneFeed::Hold() noexcept {
  while (!TryHold()) std::this_thread::yield();
}

void ToneFeed::TakeCommands() {
  Command command;
  while (commands_.TryPop(command)) {
    if (!command.cut) {
      synth_.Queue(command.request);
    } else if (command.request.timeline_frame == kNoFrame) {
      synth_.Cut();
    } else {
      synth_.CutAt(command.request.timeline_frame);
    }
  }
}

std::int64_t ToneFeed::HeardNanoseconds(std::int64_t frame) const {
  const Clock::time_point heard =
      renderer_keeps_time_
          ? anchor_time_ + std::chrono::duration_cast<Clock::duration>(DurationOfFrames(frame - anchor_frame_, sample_rate_))
          : clock_.TimeOf(frame);
  return std::chrono::duration_cast<nanoseconds>(heard.time_since_epoch()).count();
}

void ToneFeed::Publish() {
  frames_rendered_.store(synth_.frames_rendered(), std::memory_order_release);
  if (synth_.started_id() == published_id_) return;
  published_id_ = synth_.started_id();
  started_frame_.store(synth_.started_frame(), std::memory_order_relaxed);
  const bool unsettled = renderer_keeps_time_ && !run_settled_;
  std::int64_t heard_ns = HeardNanoseconds(synth_.started_frame());
  if (unsettled && run_expected_later_) heard_ns += run_expected_later_->count();
  started_heard_ns_.store(heard_ns, std::memory_order_relaxed);
  started_run_.store(unsettled && !run_expected_later_ ? run_id_ : 0, std::memory_order_relaxed);
  started_id_.store(published_id_, std::memory_order_release);
  sem_post(&wake_);
}

// A stream that starts (or comes back) takes over the frame the clock says is being heard when its
// first buffer will be (a little behind it while something is under way), by that buffer's account,
// which is never later than the truth: the stream is at worst late, and its run settles that later.
// Frames the synthesis has already passed (rendered into a stream that was dropped before they were
// heard) are waited out in silence while something is under way, so nothing comes early; with
// nothing under way no frame has a place yet, and the first tone is heard as soon as the stream can
// play it.
void ToneFeed::JoinTimeline(Clock::time_point heard_at) {
  run_placed_ = !synth_.IsIdle();
  run_sounded_ = false;
  const std::int64_t target = clock_.FrameAt(run_placed_ ? heard_at - kJoinBehindTheTimeline : heard_at);
  const std::int64_t frame = synth_.frames_rendered();
  synth_.Skip(target - frame);
  lead_in_frames_ = run_placed_ ? std::max<std::int64_t>(0, frame - target) : 0;
  ++run_id_;
  run_frames_ = 0;
  const Clock::time_point now = Clock::now();
  const bool sink_kept_awake = sink_held_awake_.load(std::memory_order_relaxed) || now - run_began_ < kSinkMaySleepAfter;
  run_expected_later_ = sink_kept_awake ? settles_.Expected() : std::nullopt;
  run_began_ = now;
  run_origin_ = heard_at;
  run_settled_ = false;
  renderer_keeps_time_ = true;
  // The quiet counted before the pause goes on: a stream started with still nothing to be heard
  // (one that only keeps the device awake) stops again after its first buffer.
  State expected = State::kStarting;
  if (!state_.compare_exchange_strong(expected, State::kRunning, std::memory_order_acq_rel)) {
    expected = State::kStopped;
    state_.compare_exchange_strong(expected, State::kRunning, std::memory_order_acq_rel);
  }
}

// When this buffer's first frame is heard: by the run's first buffer until the run settles, then
// by each buffer's own account.
ToneFeed::Clock::time_point ToneFeed::RunAccount(Clock::time_point heard_at, int frames) {
  if (!run_settled_) {
    const Clock::duration handed_over = std::chrono::duration_cast<Clock::duration>(DurationOfFrames(run_frames_, sample_rate_));
    const Clock::time_point origin = heard_at - handed_over;
    const Clock::duration into_run = Clock::now() - run_began_;
    const bool says_later = origin - run_origin_ > kAccountSaysLater;
    const bool period_played = into_run >= kPeriodBeforeTheDevicesOwn * DurationOfFrames(frames, sample_rate_);
    if (into_run < kAccountSettles || !(says_later || period_played)) return run_origin_ + handed_over;
    Settle(origin);
  }
  return heard_at;
}

// The run's first frame is heard at `origin`, by a buffer of the device's own. Requests that
// began before are heard that much later than their first account (their returns wait for it,
// unless the runs before said as much), and so is the timeline the run joined, if it had
// anything under way: those frames are taken back at once, out of the lead-in first, then out
// of whatever lies ahead. Silence ahead gives way; a tone that ran short of it loses its head
// instead and is heard from where it stands, so that it and everything after it end on their
// places and nothing is shifted later.
void ToneFeed::Settle(Clock::time_point origin) {
  run_settled_ = true;
  const Clock::duration later = std::max(Clock::duration::zero(), origin - run_origin_);
  settle_shift_ns_.store(std::chrono::duration_cast<nanoseconds>(later).count(), std::memory_order_relaxed);
  settles_.Add(later);
  settled_run_.store(run_id_, std::memory_order_release);
  sem_post(&wake_);
  if (!run_placed_) return;
  const std::int64_t owed = FramesIn(later, sample_rate_);
  const std::int64_t from_lead_in = std::min(owed, lead_in_frames_);
  lead_in_frames_ -= from_lead_in;
  synth_.Skip(owed - from_lead_in);
}

bool ToneFeed::PauseIfLongQuiet(int frames) {
  if (pause_.idle_frames <= 0) return false;
  quiet_frames_ = synth_.StaysSilent() ? quiet_frames_ + frames : 0;
  const bool idle = !synth_.IsPlaying();
  if (!idle && (pause_.silence_frames <= 0 || !ManySilencesInARow())) return false;
  // A request that arrived meanwhile keeps the renderer going; one that arrives after this look
  // finds the clock keeping the time.
  if (quiet_frames_ < (idle ? pause_.idle_frames : pause_.silence_frames) || !commands_.IsEmpty()) return false;
  // The clock carries on from the frame this buffer's first is heard on, by the stream's own
  // account of its latency, so a stream started again plays the rest of the run in its place.
  AnchorClockOnRun();
  renderer_keeps_time_ = false;
  pause_asked_.store(true, std::memory_order_release);
  State expected = State::kRunning;
  state_.compare_exchange_strong(expected, State::kStopped, std::memory_order_acq_rel);
  return true;
}

bool ToneFeed::Render(float* out, int frames, int channels, Clock::time_point heard_at) noexcept {
  const long samples = static_cast<long>(frames) * channels;
  if (renderer_lost() || !TryHold()) {
    std::fill(out, out + samples, 0.0f);
    run_frames_ += frames;  // the callback's own count: the stream's frames go on regardless
    return true;
  }
  if (!renderer_keeps_time_) JoinTimeline(heard_at);
  const Clock::time_point buffer_heard = RunAccount(heard_at, frames);
  const int lead = static_cast<int>(std::min<std::int64_t>(lead_in_frames_, frames));
  std::fill(out, out + static_cast<long>(lead) * channels, 0.0f);
  // The synthesis's next frame comes after the whole lead-in, not only this buffer's share.
  anchor_frame_ = synth_.frames_rendered();
  anchor_time_ = buffer_heard + std::chrono::duration_cast<Clock::duration>(DurationOfFrames(lead_in_frames_, sample_rate_));
  lead_in_frames_ -= lead;
  TakeCommands();
  synth_.Render(out + static_cast<long>(lead) * channels, frames - lead, channels);
  run_sounded_ = run_sounded_ || !synth_.StaysSilent();
  run_frames_ += frames;
  Publish();
  const bool pause = PauseIfLongQuiet(frames);
  Release();
  return !pause;
}

// The run's frames by its account. What a run sounded was heard where it was, and the program's
// timeline goes on from there; a run that sounded nothing (one that kept the device awake) gives
// back the allowance it played behind the clock, so that such runs do not add up in a long quiet.
void ToneFeed::AnchorClockOnRun() {
  const bool gives_back = run_placed_ && !run_sounded_;
  clock_.Anchor(anchor_frame_, gives_back ? anchor_time_ - kJoinBehindTheTimeline : anchor_time_);
}

void ToneFeed::TakeOverFromRenderer() {
  AnchorClockOnRun();
  renderer_keeps_time_ = false;
}

// While the clock keeps the time: moves the synthesis on to now and takes the requests, which
// then start now, except a tone that begins a run while a stream may still take it. Starts the
// renderer when something is to be heard. Returns when the next thing falls due on the clock
// (time_point::max while the renderer keeps the time).
ToneFeed::Clock::time_point ToneFeed::KeepTime() {
  const State state = state_.load(std::memory_order_acquire);
  // So too while a renderer that runs on its own (the feed has none to start) keeps it.
  if (renderer_keeps_time_.load(std::memory_order_acquire) && state != State::kLost) return Clock::time_point::max();
  Hold();
  if (renderer_keeps_time_) {
    if (state != State::kLost) {  // a stream joined meanwhile
      Release();
      return Clock::time_point::max();
    }
    TakeOverFromRenderer();
  }
  const Clock::time_point now = Clock::now();
  clock_.CatchUp(synth_, now);
  const bool stream_may_come = state == State::kStopped || state == State::kStarting;
  const bool hold = stream_may_come && synth_.IsIdle() && now < hold_fresh_until_ && !commands_.IsEmpty();
  if (!hold) TakeCommands();
  Publish();
  const bool wants_sound = hold || !synth_.StaysSilent();
  Clock::time_point next = hold ? hold_fresh_until_ : Clock::time_point::max();
  if (synth_.IsPlaying()) next = std::min(next, clock_.TimeOf(synth_.CurrentEndFrame()));
  const Clock::time_point run_up = state == State::kStopped ? RunUpTime() : Clock::time_point::max();
  if (run_up > now) next = std::min(next, run_up);
  Release();
  State stopped = State::kStopped;
  if ((wants_sound || run_up <= now) && state_.compare_exchange_strong(stopped, State::kStarting, std::memory_order_acq_rel)) {
    start_();
  }
  return next;
}

// When the stream should start ahead of the end of the silence under way, holding the
// synthesis; time_point::max when it should not.
ToneFeed::Clock::time_point ToneFeed::RunUpTime() const {
  if (!synth_.IsPlaying() || !synth_.StaysSilent()) return Clock::time_point::max();
  if (pause_.silences_in_a_row <= 0 || ManySilencesInARow()) return Clock::time_point::max();
  const std::int64_t end = synth_.CurrentEndFrame();
  if (end - synth_.started_frame() < FramesOfUnits(kLeastRunUpPauseUnits, sample_rate_)) return Clock::time_point::max();
  return clock_.TimeOf(end) - kRunUpBeforeAPauseEnds;
}

template <typename Done>
void ToneFeed::WaitFor(Done done) {
  std::int64_t last_frames = frames_rendered();
  Clock::time_point last_progress = Clock::now();
  for (;;) {
    const Clock::time_point due = KeepTime();
    if (done()) return;
    check_();
    const Clock::time_point now = Clock::now();
    Clock::time_point wake = std::min(due, now + kLongestUncheckedWait);
    if (due == Clock::time_point::max()) {
      if (const std::int64_t frames = frames_rendered(); frames != last_frames) {
        last_frames = frames;
        last_progress = now;
      } else if (now - last_progress >= kStallTime) {
        Hold();
        TakeOverFromRenderer();
        Release();
        continue;
      }
      wake = std::min(wake, last_progress + kStallTime);
    }
    SleepOn(wake_, wake);
  }
}

void ToneFeed::Push(const Command& command) {
  WaitFor([&] { return commands_.TryPush(command); });
}

void ToneFeed::SleepUntil(Clock::time_point when) {
  for (Clock::time_point now = Clock::now(); now < when; now = Clock::now()) {
    check_();
    SleepOn(wake_, std::min(when, now + kLongestUncheckedWait));
  }
}

std::int64_t ToneFeed::TimelineFrame() const {
  if (!last_start_known_) return kNoFrame;
  const Clock::duration since = Clock::now() - last_start_time_;
  if (since > kTimelineHorizon) return kNoFrame;
  return last_start_frame_ + FramesIn(since, sample_rate_);
}

void ToneFeed::Tone(double frequency, double ticks) {
  last_request_ticks_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  while (sem_trywait(&wake_) == 0) {
  }
  if (!(ticks > 0)) {
    Push({.cut = true, .request = {.timeline_frame = TimelineFrame()}});
    KeepTime();
    return;
  }
  const ToneRequest request{.id = ++next_id_,
                            .frequency = frequency,
                            .units = UnitsOfTicks(ticks),
                            .timeline_frame = TimelineFrame()};
  try {
    hold_fresh_until_ = Sounds(frequency) ? Clock::now() + kFreshToneGrace : Clock::time_point();
    Push({.cut = false, .request = request});
    WaitFor([&] { return started_id() >= request.id; });
    std::int64_t heard_ns = started_heard_ns_.load(std::memory_order_relaxed);
    const std::uint64_t run = started_run_.load(std::memory_order_relaxed);
    const std::int64_t frame = started_frame();
    if (run != 0) {
      // Begun in a run whose account has not settled, with nothing to go by from the runs before:
      // it is heard no sooner than that said, and once the run settles (a device period on),
      // exactly when. Should the clock take the time over first, what was said stands.
      WaitFor([&] {
        return settled_run_.load(std::memory_order_acquire) >= run || !renderer_keeps_time_.load(std::memory_order_acquire);
      });
      if (settled_run_.load(std::memory_order_acquire) == run) heard_ns += settle_shift_ns_.load(std::memory_order_relaxed);
    }
    const Clock::time_point heard{std::chrono::duration_cast<Clock::duration>(nanoseconds(heard_ns))};
    SleepUntil(heard);
    last_start_known_ = true;
    last_start_frame_ = frame;
    last_start_time_ = heard + std::clamp<Clock::duration>(Clock::now() - heard, Clock::duration::zero(), kForgivenWakeLateness);
  } catch (...) {
    // The program is ending: the tone it no longer waits for must not sound on its own.
    commands_.TryPush({.cut = true, .request = {}});
    throw;
  }
}

}  // namespace veka
