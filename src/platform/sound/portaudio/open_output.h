#pragma once

#include <memory>

#include "platform/sound/feed/audio_output.h"
#include "platform/sound/feed/wait_check.h"

namespace veka {

// The default output device through PortAudio; when there is none, a silent output that keeps the
// same timing from the steady clock and says so once. Never fails.
std::unique_ptr<AudioOutput> OpenSoundOutput(WaitCheck check);

}  // namespace veka
