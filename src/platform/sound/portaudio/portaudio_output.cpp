#include "platform/sound/portaudio/portaudio_output.h"

#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/sound/feed/tone_feed.h"
#include "platform/sound/portaudio/library_setup.h"
#include "platform/sound/pulse/sink_hold.h"

namespace veka {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPreferredSampleRate = 48000;
constexpr int kMostChannels = 2;  // the same signal on both sides; mono devices get one channel
// About 5 ms at 48 kHz: a request made while nothing sounds starts within one such buffer.
constexpr unsigned long kFramesPerBuffer = 256;
// Samples queued ahead of the speaker. With about 10 ms (the devices' usual low latency) a busy
// machine let the sound server run dry now and then, which inserts silence and shifts every later
// tone; 20 ms played five minutes without a single dropout under the same load.
constexpr double kLeastLatencySeconds = 0.020;

// The stream stops while nothing is to be heard, so that a waiting screen costs no processor time,
// and because a stream started afresh sounds its first tone at once, where a running one plays it
// only behind the samples it has queued: from a key to the first sample through a sound server,
// 2 ms against 25 ms at the median (bench/run.sh). With nothing to play the stream stops as soon
// as all it holds is silence: after this many times the latency it reports.
constexpr double kIdlePauseLatencies = 3;
constexpr double kShortestIdlePauseSeconds = 0.05;
// A screen that sends nothing but silence, tick after tick, for a second lets the stream stop
// too (the straight key with no key held); sending has a few silences in a row at most: a
// symbol's gap is three, a word's in the drills seven.
constexpr double kSilencePauseSeconds = 1.0;
constexpr std::int64_t kSilencesInARow = 16;
// A paused run's "finished" notification comes from the stream's own thread as it ends, within
// milliseconds; a start waits for it at most so long before it stops the stream regardless.
constexpr std::chrono::seconds kLongestFinishWait{1};

// A sound server suspends a sink that no stream has used for a while (PulseAudio's
// module-suspend-on-idle and PipeWire after 5 s), and on real outputs the wake-up costs tens to
// hundreds of milliseconds and often clips the first sound. Measured with that module on the
// private server: the sink is suspended 5 s after the stream stops. While the program has asked
// for any tone (a silence included) within the last minute, a screen may sound at any moment:
// the stream is then started now and then with nothing to play, which keeps the sink awake, and
// stops again by itself; in a menu that has long been quiet, nothing runs at all.
constexpr std::chrono::milliseconds kKeepAwakeEvery{4000};
constexpr std::chrono::seconds kKeepAwakeAfterARequest{60};

// While the program waits for the straight key, the sink is touched on the sound server instead,
// where there is one, for as long as the wait lasts. Only then: with another stream on the sink, a
// new run of ours was heard about a millisecond later than its first buffers said (through the
// null sink of the end-to-end tests), which a tone that must land on its tick cannot afford should
// a touch come just as it starts, and the straight key's tones follow the key in whole ticks
// anyway. A wait that goes on closes the stream too: even stopped, the sound server's ALSA plugin
// asks the server for the stream's timing every 1.5 s, which cost the program 0.015 % of a core
// and PulseAudio's server 0.9 % (0.03 % with the stream closed), the key waited for on the Linux
// console. The key's tone comes a tick or two after the press, time enough to open the stream
// again (4 to 8 ms); but a fresh stream's first run may be heard tens of milliseconds later than
// its first buffers say, which that tick must then absorb, so the pauses between a learner's words
// leave the stream open.
constexpr std::chrono::seconds kHeldBeforeClosing{4};

constexpr const char* kLostNotice =
    "The sound device stopped working, so VEKA went on without sound (with the same timing).";

std::string Reason(const char* what, PaError error) {
  return std::string(what) + " (" + Pa_GetErrorText(error) + ")";
}

}  // namespace

struct PortAudioOutput::Stream {
  Stream(int sample_rate, int channel_count, WaitCheck check)
      : feed(sample_rate, std::move(check)), channels(channel_count) {
    sem_init(&finished, 0, 0);
  }
  ~Stream() { sem_destroy(&finished); }

  ToneFeed feed;
  int channels;
  PaStreamParameters parameters{};  // what the stream is opened with, again after a close
  PaStream* pa = nullptr;     // the starter's once the output is open; nullptr while closed
  double latency = 0;         // seconds from a buffer's render to its being heard, as reported
  bool ran_before = false;    // the starter's: a run was started, and must be collected first
  sem_t finished;             // posted by each paused run's "finished" notification
  // Opened on the starter's first look, so that the library's thread has its signal mask.
  std::unique_ptr<SinkHold> hold;
  bool hold_tried = false;                 // the starter's
  std::atomic<SinkHold*> hold_opened{nullptr};
  std::atomic<bool> hold_wanted{false};    // the program waits for the straight key
  std::atomic<Clock::rep> held_since{0};   // since when, on the steady clock
  std::atomic<bool> closed_for_hold{false};  // the starter closed the stream while it was held
};

PortAudioOutput::PortAudioOutput(std::shared_ptr<Stream> stream) : stream_(std::move(stream)) {}

PaError PortAudioOutput::Open(Stream& stream) {
  const PaError error = Pa_OpenStream(&stream.pa, nullptr, &stream.parameters, stream.feed.sample_rate(),
                                      kFramesPerBuffer, paNoFlag, &PortAudioOutput::Callback, &stream);
  if (error != paNoError) {
    stream.pa = nullptr;
    return error;
  }
  Pa_SetStreamFinishedCallback(stream.pa, &PortAudioOutput::Finished);
  const PaStreamInfo* stream_info = Pa_GetStreamInfo(stream.pa);
  stream.latency = stream_info == nullptr ? 0.0 : stream_info->outputLatency;
  stream.ran_before = false;
  stream.closed_for_hold.store(false, std::memory_order_release);
  return paNoError;
}

void PortAudioOutput::CollectRun(Stream& stream) {
  if (!stream.ran_before) return;
  // The run before ended itself and its "finished" notification, the last thing its thread does,
  // comes now or has come: stopping the stream then only collects that thread, and is what lets it
  // start again.
  const timespec deadline = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += kLongestFinishWait.count();
    return now;
  }();
  while (sem_timedwait(&stream.finished, &deadline) != 0 && errno == EINTR) {
  }
  Pa_AbortStream(stream.pa);
  stream.ran_before = false;
}

void PortAudioOutput::StartOrResume(Stream& stream) {
  if (stream.pa == nullptr) {
    if (Open(stream) != paNoError) {
      stream.feed.MarkRendererLost();
      return;
    }
  } else if (Pa_IsStreamActive(stream.pa) == 1) {
    return;  // it runs (a start that kept the sink awake)
  }
  CollectRun(stream);
  stream.ran_before = true;
  if (Pa_StartStream(stream.pa) != paNoError) stream.feed.MarkRendererLost();
}

void PortAudioOutput::CloseWhileHeld(Stream& stream) {
  if (stream.pa == nullptr || Pa_IsStreamActive(stream.pa) == 1) return;
  CollectRun(stream);
  Pa_CloseStream(stream.pa);
  stream.pa = nullptr;
  stream.closed_for_hold.store(true, std::memory_order_release);
}

bool PortAudioOutput::StartToKeepAwake(Stream& stream) {
  ToneFeed& feed = stream.feed;
  const bool wanted = stream.hold_wanted.load(std::memory_order_acquire);
  const bool may_sound =
      !feed.renderer_lost() && (wanted || Clock::now() - feed.last_request() < kKeepAwakeAfterARequest);
  if (!stream.hold_tried) {
    stream.hold_tried = true;
    stream.hold = OpenSinkHold();
    stream.hold_opened.store(stream.hold.get(), std::memory_order_release);
  }
  if (!may_sound) return false;
  if (!Hold(stream, wanted)) return true;
  const Clock::time_point held_since{Clock::duration(stream.held_since.load(std::memory_order_relaxed))};
  if (Clock::now() - held_since >= kHeldBeforeClosing) CloseWhileHeld(stream);
  return false;
}

bool PortAudioOutput::Hold(Stream& stream, bool held) {
  SinkHold* hold = stream.hold_opened.load(std::memory_order_acquire);
  const bool holding = hold != nullptr && hold->Keep(held);
  stream.feed.SetSinkHeldAwake(holding);
  return holding;
}

void PortAudioOutput::HoldAwake(bool held) {
  if (held) stream_->held_since.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  stream_->hold_wanted.store(held, std::memory_order_release);
  Hold(*stream_, held);
  // The stream closed meanwhile is opened again at once, with nothing to play: its first run then
  // has the whole silence before the key's tone to settle in (heard 0.2 to 29 ms later than its
  // first buffers said, in 12 runs; a first run started by the tone's own request, 11 to 15 ms).
  if (!held && stream_->closed_for_hold.load(std::memory_order_acquire)) stream_->feed.WarmUpRenderer();
}

std::unique_ptr<PortAudioOutput> PortAudioOutput::Start(std::string& why_not, WaitCheck check) {
  QuietAudioLibraries();
  if (const PaError error = Pa_Initialize(); error != paNoError) {
    why_not = Reason("the sound system could not start", error);
    return nullptr;
  }
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (info == nullptr || info->maxOutputChannels < 1) {
    Pa_Terminate();
    why_not = "there is no sound output device";
    return nullptr;
  }
  PaStreamParameters parameters{};
  parameters.device = device;
  parameters.channelCount = std::min(kMostChannels, info->maxOutputChannels);
  parameters.sampleFormat = paFloat32;
  parameters.suggestedLatency = std::max(info->defaultLowOutputLatency, kLeastLatencySeconds);
  int sample_rate = kPreferredSampleRate;
  if (Pa_IsFormatSupported(nullptr, &parameters, sample_rate) != paFormatIsSupported) {
    sample_rate = static_cast<int>(std::lround(info->defaultSampleRate));
  }

  auto stream = std::make_shared<Stream>(sample_rate, parameters.channelCount, std::move(check));
  stream->parameters = parameters;
  // From here on the destructor closes the stream and terminates PortAudio on every way out.
  std::unique_ptr<PortAudioOutput> output(new PortAudioOutput(stream));
  if (const PaError error = Open(*stream); error != paNoError) {
    why_not = Reason("the sound device could not be opened", error);
    return nullptr;
  }
  const double idle = std::max(kShortestIdlePauseSeconds, kIdlePauseLatencies * stream->latency);
  output->starter_ = std::make_unique<RendererStarter>([stream] { StartOrResume(*stream); }, kKeepAwakeEvery,
                                                       [stream] { return StartToKeepAwake(*stream); });
  stream->feed.UseRenderer({.idle_frames = std::llround(idle * sample_rate),
                            .silence_frames = std::llround(kSilencePauseSeconds * sample_rate),
                            .silences_in_a_row = kSilencesInARow},
                           [starter = output->starter_.get()] { starter->Request(); });
  // The very first start of a stream takes the server longer to play than its own account says
  // (measured: its first tone heard some 10 ms after the stream's clock put it, against about a
  // millisecond for a stream started again), so it is made while the title is being drawn.
  stream->feed.WarmUpRenderer();
  ReleaseDeviceProbes();
  return output;
}

PortAudioOutput::~PortAudioOutput() {
  // A start that never came back leaves the stream to itself, with what it uses (the starter
  // keeps its share): stopping or closing it would hang as well, and the end of the process
  // takes care of it. Otherwise the stream is stopped before anything it uses is freed.
  if (starter_ != nullptr && !starter_->Stop()) return;
  stream_->hold_opened.store(nullptr, std::memory_order_release);
  stream_->hold.reset();
  if (stream_->pa != nullptr) {
    Pa_AbortStream(stream_->pa);
    Pa_CloseStream(stream_->pa);
  }
  Pa_Terminate();
}

int PortAudioOutput::Callback(const void* /*input*/, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags /*flags*/,
                              void* self) {
  auto& stream = *static_cast<Stream*>(self);
  // When the buffer's first frame is heard, by the stream's own clock: its distance ahead of the
  // callback's moment, carried over to the steady clock. Without that clock, one reported
  // latency on.
  double ahead = stream.latency;
  if (time != nullptr && time->currentTime > 0) {
    const double dac_ahead = time->outputBufferDacTime - time->currentTime;
    if (dac_ahead >= 0 && dac_ahead < 1) ahead = dac_ahead;
  }
  const Clock::time_point heard_at =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ahead));
  // All that is queued is silence when it pauses: dropping it (abort) loses nothing.
  return stream.feed.Render(static_cast<float*>(output), static_cast<int>(frames), stream.channels, heard_at)
             ? paContinue
             : paAbort;
}

void PortAudioOutput::Finished(void* self) {
  auto& stream = *static_cast<Stream*>(self);
  if (stream.feed.RendererFinished()) sem_post(&stream.finished);
}

void PortAudioOutput::Tone(double frequency, double ticks) { stream_->feed.Tone(frequency, ticks); }

bool PortAudioOutput::HasSound() const { return !stream_->feed.renderer_lost(); }

std::string PortAudioOutput::TakeNotice() {
  if (notice_given_ || !stream_->feed.renderer_lost()) return std::string();
  notice_given_ = true;
  return kLostNotice;
}

}  // namespace veka
