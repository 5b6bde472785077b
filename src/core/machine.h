#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/key_token.h"
#include "core/text_screen.h"

namespace veka {

inline constexpr double kTicksPerSecond = 18.2;
// The tone request that sounds nothing but takes its time.
inline constexpr double kSilence = 32767;

struct LocalDateTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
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

// What a back end must provide: the PC as the program sees it.
class Machine {
 public:
  virtual ~Machine() = default;

  // Makes the screen visible as it stands now.
  virtual void Present(const TextScreen& screen) = 0;
  // The oldest waiting key, or an empty token. An empty poll may sleep briefly; it never spins.
  virtual KeyToken PollKey() = 0;

  // Starts a tone once the tone before it has ended and returns as soon as it sounds;
  // duration 0 ends the sounding tone at once and drops a waiting one.
  virtual void Tone(double frequency, double ticks) = 0;
  // A plain real-time wait during which nothing else happens.
  virtual void Delay(std::chrono::microseconds duration) = 0;

  virtual LocalDateTime Now() = 0;

  // Nullptr with a plain-words reason when the file cannot be read as a text file.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& name, std::string& why_not) = 0;

  // The shift state is only watched while a screen asks for it; some sources must be switched on.
  // Returns an empty text when a source works, else a plain-words reason why there is none.
  virtual std::string BeginShiftWatch() = 0;
  virtual std::uint16_t ShiftState() = 0;
  virtual void EndShiftWatch() = 0;
};

}  // namespace veka

namespace veka {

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
