#pragma once

#include <portaudio.h>

#include <memory>
#include <string>

#include "platform/sound/feed/audio_output.h"
#include "platform/sound/feed/renderer_starter.h"
#include "platform/sound/feed/wait_check.h"

namespace veka {

// Tones through PortAudio's default output device: one stream, whose callback synthesises every
// sample while it runs. It stops while nothing is to be heard and is started again, off the
// program's thread, when a tone is due; meanwhile the clock keeps the time. Once the sink has been
// held awake for the straight key for a while, it is closed until the hold ends. When a start or
// the stream fails, the clock keeps it for good and the output says once that the sound stopped.
class PortAudioOutput : public AudioOutput {
 public:
  // Nullptr with a plain-words reason when no stream could be opened.
  static std::unique_ptr<PortAudioOutput> Start(std::string& why_not, WaitCheck check);
  ~PortAudioOutput() override;

  void Tone(double frequency, double ticks) override;
  bool HasSound() const override;
  std::string TakeNotice() override;
  void HoldAwake(bool held) override;

 private:
  struct Stream;
  explicit PortAudioOutput(std::shared_ptr<Stream> stream);

  static int Callback(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* self);
  static void Finished(void* self);
  static PaError Open(Stream& stream);
  // Collects the thread of a run that ended itself, before the stream is started or closed.
  static void CollectRun(Stream& stream);
  static void StartOrResume(Stream& stream);
  static void CloseWhileHeld(Stream& stream);
  // Every so often, on the starter's thread: whether to start the stream to keep the sink awake.
  static bool StartToKeepAwake(Stream& stream);
  // Holds the sink awake or lets it go, where the hold has been opened; true while it holds.
  static bool Hold(Stream& stream, bool held);

  // What the audio thread and a start use: shared with the starter, so that a start that never
  // returns keeps it alive.
  std::shared_ptr<Stream> stream_;
  std::unique_ptr<RendererStarter> starter_;
  bool notice_given_ = false;
};

}  // namespace veka
