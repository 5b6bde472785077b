#pragma once

#include <memory>

namespace veka {

// Keeps the sound server's default sink from being suspended, for no processor time of the
// program's: a stream on it that runs but is never written to waits for its first buffer for
// good, the server asks it for data once and then leaves it be, and a sink with a running stream
// is never suspended. Where it holds, the output need not start its own stream now and then to
// keep the sink awake, which costs the sound library a dozen wake-ups each time. The server pays
// for a running sink all the same (measured on a null sink): PulseAudio 0.3 to 0.4 % of a core
// more than for one kept awake by those starts, PipeWire about 1 % more, which is why it does not
// hold there.
class SinkHold {
 public:
  virtual ~SinkHold() = default;
  // Holds the sink awake, or lets it sleep. True when the sink is now held awake; false when it
  // is let sleep or the hold cannot be had (no server yet, it went away, or it is one that runs
  // sinks by the quantum). Never waits for the server: the connection is made, and each change
  // sent, in the background.
  virtual bool Keep(bool awake) = 0;
};

// The hold through PulseAudio's client library (which PipeWire's server also serves), loaded at run
// time; nullptr where the library is missing. The calling thread's signal mask is the one the
// library's own thread inherits.
std::unique_ptr<SinkHold> OpenSinkHold();

}  // namespace veka
