#pragma once

#include <portaudio.h>

#include "platform/sound/wait_check.h"

namespace veka {

enum class StreamStart {
  kStarted,
  kFailed,
  // The start never came back: PortAudio's ALSA code deadlocks when the device fails just as the
  // stream starts (a sound server that has gone away). The stream must then be left alone for
  // good: stopping or closing it would hang as well.
  kStuck,
};

// Starts a stream without risking the program: the start runs on a thread of its own, with every
// signal blocked so that the audio thread it creates inherits that mask and signals keep reaching
// the program's thread, and it is given up after a while. The wait looks at `check` every slice;
// if the check throws, the stream counts as stuck (the start may still be under way).
StreamStart StartStream(PaStream* stream, const WaitCheck& check, PaError& error);

}  // namespace veka
