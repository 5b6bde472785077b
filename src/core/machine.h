#pragma once

// The PC as the program sees it, and what every back end must provide.
//
// The model. One program thread makes every call below, in order; a back end may run threads of
// its own (an audio callback) but never calls into the program. Time is in clock ticks. The
// three machines (the terminal, the browser, the virtual one of the tests) keep the same rules;
// tests/support/machine_contract.h checks each of them against its own clock.
//
// Calls that never wait: Present, PollKey, Now, ShiftState, EndShiftWatch, OpenForReading (a
// local read) and RunSalt. A loop that polls between other work (skipping characters of a
// file) therefore costs no sound time.
// Calls that block: Tone, until the tone before it has ended (the queue rule below); Delay, for
// the time given; WaitForInput, until a key is waiting or the time is up, the one idle wait;
// BeginShiftWatch, which may ask the terminal and wait a moment for its answer;
// WaitForShiftChange, until the shift state changes, a key is waiting or the time is up.
// Every call may instead end the run at once by throwing Interrupted, when the user or the
// system asks the program to end (a signal); a blocking call notices that within a few
// milliseconds. main() catches it, gives the terminal back and ends.
//
// The program's timeline. Tones follow one another without a gap: each starts where the one
// before it ends, at the exact sample, however late the program asked for it. A zero-length
// tone (a cut) lands on the same timeline: at the start of the tone it cuts plus the program's
// time since that tone's Tone returned, never later because a message was slow to arrive.
//
// The keyboard buffer (core/keyboard_buffer.h), the same on every machine: each machine hands
// it every key it reads with how the key came. Keys typed one by one while the program is busy
// are kept up to fifteen and the rest are lost, as on the PC. Keys that come together while the
// program waits for keys, and a paste, are kept whole, up to KeyboardBuffer::kKeptCapacity; what
// comes beyond that is dropped and the machine says so where the user sees it. A typed F1 is
// never refused for a full buffer and drops what is left of a paste, and of a burst larger than
// the PC's buffer, so it acts within a few keys whatever came before it; an F1 within a paste is
// pasted text. The Insert key switches kInsertBit of ShiftState, and is read like any key.
// Keys are read in the order they were typed.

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
// to be meant as a time (1e9 ticks is 1.7 years). A NaN, zero or negative wait is none of these:
// it waits no time at all, and only looks whether a key is waiting.
constexpr bool WaitsOnlyForAKey(double at_most_ticks) { return at_most_ticks >= 1e9; }

class Machine {
 public:
  virtual ~Machine() = default;

  // Makes the screen visible as it stands now, the cursor too when the screen shows it.
  virtual void Present(const TextScreen& screen) = 0;

  // The oldest waiting key from the keyboard buffer, or an empty token at once. Reads what the
  // keyboard sent meanwhile (a bounded piece of a flood), so it never waits for a paste to end.
  virtual KeyToken PollKey() = 0;
  // Returns as soon as a key is waiting (at once if one already is), or after `at_most_ticks`
  // (see WaitsOnlyForAKey for the waits that end only with a key, and for NaN, zero and
  // negative ones). Tones already requested play on meanwhile, on their timeline.
  virtual void WaitForInput(double at_most_ticks) = 0;

  // Waits until the tone requested before has ended, starts this one and returns when it is
  // heard, to within a millisecond: the program's clock and its ears agree, so what it prints
  // with a tone shows as the tone sounds. (While a flood of keys comes in, up to
  // kMostReadingPerLook later: the wait reads the keyboard too.) The virtual machine returns at
  // the tone's start on its clock. Duration 0 does not wait: it cuts the sounding tone where the timeline stands (see
  // above) and drops a waiting one. `ticks` comes clamped (ClampToneTicks); a frequency that does
  // not Sound takes its time in silence.
  virtual void Tone(double frequency, double ticks) = 0;
  // Waits the real time given and returns. Meanwhile the tones already requested play on, on
  // their timeline, and keys typed are kept in the keyboard buffer (as typed while busy) for
  // the next poll; nothing is shown that was not presented before.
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
  // Returns once ShiftState differs from `from`, a key is waiting or `at_most_ticks` have passed,
  // with the ticks it waited; the tones already requested play on meanwhile, and the sound stays
  // ready for the next for as long as the wait lasts, however long. A machine whose
  // shift state can only be looked at, not waited for, returns 0 at once: the caller then looks
  // as often as it must.
  virtual double WaitForShiftChange(std::uint16_t /*from*/, double /*at_most_ticks*/) { return 0; }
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
