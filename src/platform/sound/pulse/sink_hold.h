#pragma once

#include <memory>

namespace veka {

// Keeps the sound server's default sink from being suspended without the output starting its own
// stream, which costs the sound library a dozen wake-ups each time: a stream put on the sink, never
// written to and gone again as soon as the server has it, wakes a suspended sink and starts afresh
// the server's wait before it suspends an idle one (5 s by default, in PulseAudio and PipeWire
// alike), so a touch once a keep-awake period keeps it awake. Measured with the straight key
// screen waiting on the Linux console, against the output's starts as often: the program 0.18 to
// 0.21 % of a core instead of 0.24 % (what the output's own stream costs meanwhile, the output
// says). A stream kept on the sink for good cost PipeWire's server 1 % more than the starts, as it
// runs the sink's graph once a quantum while any stream on it runs.
class SinkHold {
 public:
  virtual ~SinkHold() = default;
  // Touches the sink now, or lets it sleep; to keep it awake it must be touched again within the
  // server's wait. True when the touch was sent and the one before was not refused; false when the
  // sink is let sleep or cannot be touched (no server yet, or it went away). Never waits for the
  // server: the connection is made, and each touch sent, in the background.
  virtual bool Keep(bool awake) = 0;
};

// The hold through PulseAudio's client library (which PipeWire's server also serves), loaded at run
// time; nullptr where the library is missing. The calling thread's signal mask is the one the
// library's own thread inherits.
std::unique_ptr<SinkHold> OpenSinkHold();

}  // namespace veka
