#pragma once

namespace veka {

// The sound libraries under PortAudio (ALSA, and JACK when it is installed) report every device
// they probe and every server they cannot reach on standard error, which would scribble over the
// screen. This hands them handlers that keep quiet; call it before the sound system starts.
// Standard error itself stays as it is.
void QuietAudioLibraries();

}  // namespace veka
