#pragma once

// The PC as the program sees it, and what every back end must provide.
//
// The model. One program thread makes every call below, in order; a back end may run threads of
// its own (an audio callback) but never calls into the program. Time is in clock ticks.
//
// Calls that never wait: Present, PollKey, Now, ShiftState, EndShiftWatch, OpenForReading (a
// local read) and RunSalt. A loop that polls between other work (skipping characters of a
// file) therefore costs no sound time.
// Calls that block: Tone, until the tone before it has ended (the queue rule below); Delay, for
// the time given; WaitForInput, until a key is waiting or the time is up, the one idle wait;
// BeginShiftWatch, which may ask the terminal and wait a moment for its answer.
// Every call may instead end the run at once by throwing Interrupted, when the user or the
// system asks the program to end (a signal); a blocking call notices that within a few
// milliseconds. main() catches it, gives the terminal back and ends.

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/key_token.h"
#include "core/result.h"
#include "core/text_screen.h"
#include "core/tone_rules.h"

namespace veka {

struct LocalDateTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  // How far into its second the clock is, 0..999999: a clock that shows whole seconds can then
  // wait for the next one instead of looking again and again.
  int microsecond = 0;
};

// Bytes of an opened file, read in order.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Next byte, or -1 at the end (or on a read error, which ends the file too).
  virtual int Next() = 0;
  // Looks at the next byte without taking it; -1 at the end.
  virtual int Peek() = 0;
};

// The PC shift-state bits, as BIOS kept them.
enum ShiftBits : std::uint16_t {
  kRightShiftBit = 0x01,
  kLeftShiftBit = 0x02,
  kCtrlBit = 0x04,
  kAltBit = 0x08,
  kScrollLockBit = 0x10,
  kNumLockBit = 0x20,
  kCapsLockBit = 0x40,
  kInsertBit = 0x80,
};

// WaitForInput without a time limit.
inline constexpr double kNoTimeLimit = std::numeric_limits<double>::infinity();
// Whether a wait for input of this long ends only with a key: kNoTimeLimit, and anything too long
// to be meant as a time (a NaN is none of these: it waits no time at all).
constexpr bool WaitsOnlyForAKey(double at_most_ticks) { return at_most_ticks >= 1e9; }

class Machine {
 public:
  virtual ~Machine() = default;

  // Makes the screen visible as it stands now, the cursor too when the screen shows it.
  virtual void Present(const TextScreen& screen) = 0;

  // The oldest waiting key, or an empty token at once.
  virtual KeyToken PollKey() = 0;
  // Returns as soon as a key is waiting (at once if one already is), or after `at_most_ticks`
  // (kNoTimeLimit: only for a key). Tones already requested play on meanwhile.
  virtual void WaitForInput(double at_most_ticks) = 0;

  // Waits until the tone requested before has ended, starts this one and returns as soon as it
  // sounds, so the program runs on while it plays. Duration 0 does not wait: it ends the sounding
  // tone at once and drops a waiting one. `ticks` comes clamped (ClampToneTicks); a frequency that
  // does not Sound takes its time in silence.
  virtual void Tone(double frequency, double ticks) = 0;
  // A plain real-time wait during which nothing else happens.
  virtual void Delay(std::chrono::microseconds duration) = 0;

  virtual LocalDateTime Now() = 0;

  // `name` is what the user typed, in code page 437. The terminal turns it into the system's file
  // name encoding and opens that path, relative to the working folder; the browser looks it up
  // among the files the user gave the page. Fails, in plain words, when that is not a readable
  // text file.
  virtual Result<std::unique_ptr<ByteSource>> OpenForReading(const std::string& name) = 0;

  // The shift state is only watched while a screen asks for it; some sources must be switched on.
  // Fails, in plain words, when there is no source that can tell.
  virtual Result<Done> BeginShiftWatch() = 0;
  virtual std::uint16_t ShiftState() = 0;
  virtual void EndShiftWatch() = 0;

  // A value mixed into every reseed of the random draws: drawn once per run from the system's
  // entropy on a real machine, so two runs at the same pace differ; fixed on the virtual one.
  virtual std::uint64_t RunSalt() = 0;
};

// Thrown by a back end when the user or the system asks the program to end at once (a signal);
// main() catches it, gives the terminal back and ends.
class Interrupted {
 public:
  explicit Interrupted(int signal_number) : signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

}  // namespace veka
