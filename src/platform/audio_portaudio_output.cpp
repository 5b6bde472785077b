/*
 * Plays tones through the default sound device and goes over to a silent output if that fails.
 * Start returns a running output, or null with a reason and PortAudio not left running. Tone hands
 * its request to feed_, and Callback, called by PortAudio while the stream runs, renders from that
 * same feed_. Once feed_ reports anything but done, silent_ takes over for good and supplies the
 * notice.
 */
#include "platform/audio_portaudio_output.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio_quiet_libraries.h"

namespace veka {

namespace {

constexpr int kPreferredSampleRate = 48000;
constexpr int kMostChannels = 2;  // the same signal on both sides; mono devices get one channel
// About 5 ms at 48 kHz: a request made while nothing sounds starts within one such buffer, and a
// callback that must be ready for the next tone's start never holds more than this.
constexpr unsigned long kFramesPerBuffer = 256;

constexpr const char* kLostNotice =
    "The sound device stopped working, so VEKA went on without sound (with the same timing).";

std::string Reason(const char* what, PaError error) {
  return std::string(what) + " (" + Pa_GetErrorText(error) + ")";
}

}  // namespace

// The check is copied before it is moved. Members are set up in the order of their declaration, so
// check_ must be declared ahead of feed_.
PortAudioOutput::PortAudioOutput(int sample_rate, int channels, WaitCheck check)
    : check_(check), feed_(sample_rate, std::move(check)), channels_(channels) {}

std::unique_ptr<PortAudioOutput> PortAudioOutput::Start(std::string& why_not, WaitCheck check) {
  QuietAudioLibraries();
  if (const PaError error = Pa_Initialize(); error != paNoError) {
    why_not = Reason("the sound system could not start", error);
    return nullptr;
  }
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
  if (info == nullptr || info->maxOutputChannels < 1) {
    // No object exists yet whose destructor would do this, so it is done by hand.
    Pa_Terminate();
    why_not = "there is no sound output device";
    return nullptr;
  }
  PaStreamParameters parameters{};
  parameters.device = device;
  parameters.channelCount = std::min(kMostChannels, info->maxOutputChannels);
  parameters.sampleFormat = paFloat32;
  parameters.suggestedLatency = info->defaultLowOutputLatency;
  int sample_rate = kPreferredSampleRate;
  // A device that refuses 48000 gets its own default rate, so 44100.0 becomes 44100.
  if (Pa_IsFormatSupported(nullptr, &parameters, sample_rate) != paFormatIsSupported) {
    sample_rate = static_cast<int>(std::lround(info->defaultSampleRate));
  }

  // From here on the destructor closes the stream and terminates PortAudio on every way out.
  std::unique_ptr<PortAudioOutput> output(
      new PortAudioOutput(sample_rate, parameters.channelCount, std::move(check)));
  PaError error = Pa_OpenStream(&output->stream_, nullptr, &parameters, sample_rate, kFramesPerBuffer,
                                paNoFlag, &PortAudioOutput::Callback, output.get());
  if (error != paNoError) {
    // With a null stream the destructor skips the abort and the close and only terminates
    // PortAudio.
    output->stream_ = nullptr;
    why_not = Reason("the sound device could not be opened", error);
    return nullptr;
  }
  // PortAudio accepts this callback only while the stream is stopped, so it is set between opening
  // and starting.
  Pa_SetStreamFinishedCallback(output->stream_, &PortAudioOutput::Finished);
  if (error = Pa_StartStream(output->stream_); error != paNoError) {
    why_not = Reason("the sound device could not be started", error);
    return nullptr;
  }
  return output;
}

PortAudioOutput::~PortAudioOutput() {
  if (stream_ != nullptr) {
    // Members are destroyed after this body, so feed_ still exists for a callback that runs until
    // the stream is closed.
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
  }
  Pa_Terminate();
}

int PortAudioOutput::Callback(const void* /*input*/, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/,
                              void* self) {
  auto& me = *static_cast<PortAudioOutput*>(self);
  me.feed_.Render(static_cast<float*>(output), static_cast<int>(frames), me.channels_);
  return paContinue;
}

void PortAudioOutput::Finished(void* self) { static_cast<PortAudioOutput*>(self)->feed_.MarkRendererStopped(); }

void PortAudioOutput::Tone(double frequency, double ticks) {
  if (silent_ == nullptr) {
    if (feed_.Tone(frequency, ticks) == ToneFeed::Outcome::kDone) return;
    // The tone that met the failure is not dropped: it goes on to the silent output with its full
    // length.
    silent_ = std::make_unique<SilentOutput>(kLostNotice, check_);
  }
  silent_->Tone(frequency, ticks);
}

std::string PortAudioOutput::TakeNotice() { return silent_ == nullptr ? std::string() : silent_->TakeNotice(); }

}  // namespace veka
