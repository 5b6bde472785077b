/*
 * Tries the PortAudio device first and falls back to a silent output whose notice carries the
 * reason for the failure.
 */
#include "platform/sound/portaudio/open_output.h"

#include "platform/sound/portaudio/library_setup.h"
#include "platform/sound/portaudio/portaudio_output.h"
#include "platform/sound/feed/silent_output.h"

#include <utility>

namespace veka {

std::unique_ptr<AudioOutput> OpenSoundOutput(WaitCheck check) {
  std::string why_not;
  // The check is copied here, not moved, because the fallback below still needs it.
  if (std::unique_ptr<PortAudioOutput> output = PortAudioOutput::Start(why_not, check)) {
    return output;
  }
  // Start releases the probes itself only when it succeeds.
  ReleaseDeviceProbes();
  return std::make_unique<SilentOutput>("There is no sound: " + why_not + ". VEKA runs silently, with the same timing.",
                                        std::move(check));
}

}  // namespace veka
