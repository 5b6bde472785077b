#pragma once

namespace veka {

// The sound libraries under PortAudio (ALSA, and JACK when it is installed) report every device
// they probe and every server they cannot reach on standard error, which would scribble over the
// screen. This hands them handlers that keep quiet; call it before the sound system starts.
// Standard error itself stays as it is.
void QuietAudioLibraries();

// Finding the default device makes ALSA open every device its configuration names, which loads
// their plugins and the codec libraries behind them (over 10 MB resident). Once the stream is
// open, this drops the configuration and unloads every plugin no open device uses.
void ReleaseDeviceProbes();

}  // namespace veka
