#pragma once

#include <portaudio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/audio_output.h"
#include "platform/sound/silent_output.h"
#include "platform/sound/portaudio/stream_start.h"
#include "platform/sound/tone_feed.h"
#include "platform/sound/wait_check.h"

namespace veka {

// Tones through PortAudio's default output device: one stream for the whole run, whose callback
// synthesises every sample. When the stream stops or stalls, the output carries on as a
// SilentOutput with the same timing and says so once.
class PortAudioOutput : public AudioOutput {
 public:
  // Nullptr with a plain-words reason when no stream could be started.
  static std::unique_ptr<PortAudioOutput> Start(std::string& why_not, WaitCheck check);
  ~PortAudioOutput() override;

  void Tone(double frequency, double ticks) override;
  bool HasSound() const override { return silent_ == nullptr; }
  std::string TakeNotice() override;

  int sample_rate() const { return feed_.sample_rate(); }
  int channels() const { return channels_; }

 private:
  PortAudioOutput(int sample_rate, int channels, WaitCheck check);

  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* self);
  static void Finished(void* self);
  void PauseWhenQuiet();
  bool Resume();
  StreamStart Restart();

  WaitCheck check_;
  ToneFeed feed_;
  int channels_;
  PaStream* stream_ = nullptr;
  bool stuck_ = false;  // a start never returned: the stream may not be touched again
  std::unique_ptr<SilentOutput> silent_;  // once the device is lost
  // When the last tone started (it returned from the feed) and its length, or 0 after a cut.
  SilentOutput::Clock::time_point last_started_;
  std::int64_t last_units_ = 0;
};

}  // namespace veka
