/*
 * Chooses where tones go: to the default sound device if PortAudio starts on it, otherwise to a
 * silent output.
 */
#include "platform/audio_output.h"

#include "platform/audio_library_setup.h"
#include "platform/audio_portaudio_output.h"
#include "platform/audio_silent_output.h"
#include "platform/termination.h"

namespace veka {

std::unique_ptr<AudioOutput> AudioOutput::Open() {
  std::string why_not;
  if (std::unique_ptr<PortAudioOutput> output = PortAudioOutput::Start(why_not, &ThrowIfTerminationRequested)) {
    return output;
  }
  ReleaseDeviceProbes();
  // The reason that Start left in why_not becomes part of the message.
  return std::make_unique<SilentOutput>("There is no sound: " + why_not + ". VEKA runs silently, with the same timing.",
                                        &ThrowIfTerminationRequested);
}

}  // namespace veka
