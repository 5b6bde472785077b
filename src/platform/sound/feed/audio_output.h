#pragma once

#include <memory>
#include <string>

namespace veka {

// The tone generator: one tone sounds, at most one waits. Every boundary falls on the exact
// sample computed from the clock tick, so nothing drifts however long the program plays.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Waits until the tone before has ended, starts this one and returns when it is heard (to
  // within a millisecond, as far as the device tells its latency).
  // Duration 0 ends the sounding tone at once (with a short fade) and drops a waiting one.
  virtual void Tone(double frequency, double ticks) = 0;

  // False while the program runs silently (no device, or the device was lost).
  virtual bool HasSound() const = 0;
  // A plain-words notice, once: non-empty the first time it is asked after the sound failed.
  virtual std::string TakeNotice() = 0;
  // While the program waits for a key whose tone may be asked for at any moment (the straight
  // key's), the device is held awake without a start of the stream where the output can.
  virtual void HoldAwake(bool /*held*/) {}
};

}  // namespace veka
