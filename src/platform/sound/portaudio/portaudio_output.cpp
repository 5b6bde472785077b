#include "platform/sound/portaudio/portaudio_output.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/sound/portaudio/library_setup.h"
#include "platform/sound/portaudio/stream_start.h"
#include "platform/sound/tone_timing.h"

namespace veka {

namespace {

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
// 2 ms against 25 ms at the median (bench/run.sh). A smaller queue only halves the second (6 ms
// with 8 ms queued) and ran dry some 25 times a minute under load, real-time priority or not. With
// nothing to play the stream stops as soon as all it holds is silence: after this many times the
// latency it reports, which falls a period short of what it holds.
constexpr double kIdlePauseLatencies = 3;
constexpr double kShortestIdlePauseSeconds = 0.05;
// A silence tone belongs to a run whose later tones must keep their places to the sample, and a
// fresh stream places them by the clock, to within the server's own blocks (measured: up to
// 30 ms): only a screen that sends nothing but silence, tick after tick, for a second lets the
// stream stop (the straight key with no key held). Sending has a few silences in a row at most:
// a symbol's gap is three, a word's in the drills seven.
constexpr double kSilencePauseSeconds = 1.0;
constexpr std::int64_t kSilencesInARow = 16;

constexpr const char* kLostNotice =
    "The sound device stopped working, so VEKA went on without sound (with the same timing).";

std::string Reason(const char* what, PaError error) {
  return std::string(what) + " (" + Pa_GetErrorText(error) + ")";
}

}  // namespace

PortAudioOutput::PortAudioOutput(int sample_rate, int channels, WaitCheck check)
    : check_(check), feed_(sample_rate, std::move(check)), channels_(channels) {}

void PortAudioOutput::PauseWhenQuiet() {
  const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
  const double latency = info == nullptr ? 0.0 : info->outputLatency;
  const double idle = std::max(kShortestIdlePauseSeconds, kIdlePauseLatencies * latency);
  const int rate = feed_.sample_rate();
  feed_.PauseWhenQuiet({.idle_frames = std::llround(idle * rate),
                        .silence_frames = std::llround(kSilencePauseSeconds * rate),
                        .silences_in_a_row = kSilencesInARow},
                       [this] { return Resume(); });
}

bool PortAudioOutput::Resume() {
  // The stream ended itself and its "finished" notification, the last thing its thread does,
  // has come: stopping it now only collects that thread, and is what lets it start again.
  Pa_AbortStream(stream_);
  return Restart() == StreamStart::kStarted;
}

StreamStart PortAudioOutput::Restart() {
  PaError error = paNoError;
  StreamStart outcome = StreamStart::kStuck;
  try {
    outcome = StartStream(stream_, check_, error);
  } catch (...) {
    stuck_ = true;  // the start may still be under way: leave the stream alone
    throw;
  }
  if (outcome == StreamStart::kStuck) stuck_ = true;
  return outcome;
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

  // From here on the destructor closes the stream and terminates PortAudio on every way out.
  std::unique_ptr<PortAudioOutput> output(
      new PortAudioOutput(sample_rate, parameters.channelCount, std::move(check)));
  PaError error = Pa_OpenStream(&output->stream_, nullptr, &parameters, sample_rate, kFramesPerBuffer,
                                paNoFlag, &PortAudioOutput::Callback, output.get());
  if (error != paNoError) {
    output->stream_ = nullptr;
    why_not = Reason("the sound device could not be opened", error);
    return nullptr;
  }
  Pa_SetStreamFinishedCallback(output->stream_, &PortAudioOutput::Finished);
  output->PauseWhenQuiet();
  if (output->Restart() != StreamStart::kStarted) {
    why_not = "the sound device could not be started";
    return nullptr;
  }
  ReleaseDeviceProbes();
  return output;
}

PortAudioOutput::~PortAudioOutput() {
  // A stuck stream would hang these calls too; the end of the process takes care of it.
  if (stuck_) return;
  if (stream_ != nullptr) {
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
  }
  Pa_Terminate();
}

int PortAudioOutput::Callback(const void* /*input*/, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/,
                              void* self) {
  auto& me = *static_cast<PortAudioOutput*>(self);
  // All that is queued is silence by now: dropping it (abort) loses nothing.
  return me.feed_.Render(static_cast<float*>(output), static_cast<int>(frames), me.channels_) ? paContinue : paAbort;
}

void PortAudioOutput::Finished(void* self) { static_cast<PortAudioOutput*>(self)->feed_.RendererFinished(); }

void PortAudioOutput::Tone(double frequency, double ticks) {
  if (silent_ == nullptr) {
    if (feed_.Tone(frequency, ticks) == ToneFeed::Outcome::kDone) {
      last_started_ = SilentOutput::Clock::now();
      last_units_ = UnitsOfTicks(ticks);
      return;
    }
    // The silent output takes over where the sound stopped: the tone that was sounding keeps its
    // length, and this request follows it as it would have.
    silent_ = std::make_unique<SilentOutput>(kLostNotice, check_);
    silent_->ContinueAfter(last_started_, last_units_);
  }
  silent_->Tone(frequency, ticks);
}

std::string PortAudioOutput::TakeNotice() { return silent_ == nullptr ? std::string() : silent_->TakeNotice(); }

}  // namespace veka
