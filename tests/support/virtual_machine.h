#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/keyboard_buffer.h"
#include "core/machine.h"

namespace veka::testing {

// Thrown when a screen keeps polling after the last scripted key, so a test never hangs.
class KeysRanOut : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoggedTone {
  double start = 0;      // ticks since the machine started
  double frequency = 0;  // Hz; kSilence for silence
  double duration = 0;   // ticks, shortened when a later request cut it
  bool IsSilence() const { return !Sounds(frequency); }
};

// Thrown when a screen polls again and again without ever waiting, sounding or delaying: a loop
// that would spin on a real machine.
class BusyLoop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The PC made of memory: a virtual clock that runs only through tones, delays and waits for
// input. A key poll costs no time, as on the real machines.
class VirtualMachine : public Machine {
 public:
  // How long a screen may keep waiting for input once every scripted key is used up.
  static constexpr double kGraceTicks = 200;
  // Empty polls in a row, with no wait, tone or delay between them, that count as spinning. Far
  // more than a screen makes on its own (a megabyte of a file without one character to send).
  static constexpr int kMostEmptyPollsInARow = 5'000'000;

  VirtualMachine();

  // --- The script ---
  // A key typed at the given virtual time (ticks); keys arrive in the order given.
  void PressAt(double tick, KeyToken key);
  // Typed as soon as anything polls after the keys before it.
  void Press(KeyToken key) { PressAt(-1, std::move(key)); }
  void Type(const std::string& text);  // one key per character
  // The text pasted at the given virtual time (or at the next poll): it arrives whole, as the
  // terminal's bracketed paste delivers it.
  void PasteAt(double tick, const std::string& text);
  void Paste(const std::string& text) { PasteAt(-1, text); }
  void PressF(int n) { Press(KeyToken::FunctionKey(n)); }
  void PressFAt(double tick, int n) { PressAt(tick, KeyToken::FunctionKey(n)); }
  void PressChar(unsigned char c) { Press(KeyToken::Char(c)); }
  void PressArrow(unsigned char scan_code) { Press(KeyToken::Extended(scan_code)); }
  bool KeysLeft() const { return next_key_ < script_.size(); }

  // The time of day at virtual tick 0, to the microsecond.
  void SetTimeOfDay(int hour, int minute, int second, int microsecond = 0);
  void SetDate(int year, int month, int day);
  // The time of day no longer advances.
  void StopClock() { clock_stopped_ = true; }

  void AddFile(const std::string& name, std::string contents) { files_[name] = std::move(contents); }
  void AddUnreadableFile(const std::string& name, std::string why) { unreadable_[name] = std::move(why); }
  void SetShiftStateAt(double tick, std::uint16_t state) { shift_script_.push_back({tick, state}); }
  void SetShiftUnavailable(std::string why) { shift_unavailable_ = std::move(why); }
  // The shift state can then only be looked at, as on a machine that cannot wait for it.
  void LookAtShiftStateOnly() { shift_looks_only_ = true; }
  int shift_reads() const { return shift_reads_; }
  // Keep a copy of the presented screen with every tone started.
  void SnapshotScreensAtTones(bool on) { snapshot_at_tones_ = on; }
  // From this virtual time on, a key poll or a wait with the script used up ends the run as if
  // the keys had run out, and until then the program may wait as long as it likes. For screens
  // that keep sounding while they wait (the receiver's hum), which the grace period never
  // catches, and for screens that wait for minutes.
  void EndRunsAt(double tick) { end_runs_at_ = tick; }
  // Called at every key poll, tone request and delay, for tests that follow the program's state
  // over time.
  void ObserveWaits(std::function<void()> observer) { wait_observer_ = std::move(observer); }

  // --- What happened ---
  double now() const { return now_; }
  const std::vector<LoggedTone>& tones() const { return tones_; }
  // Keys of pastes and bursts the keyboard buffer dropped for want of room, since the last call.
  std::size_t TakeDroppedKeys() { return keyboard_.TakeDropped(); }
  // Tones that are not silence.
  std::vector<LoggedTone> SoundingTones() const;
  const std::vector<TextScreen>& tone_screens() const { return tone_screens_; }
  const TextScreen& presented() const { return presented_; }
  int presents() const { return presents_; }
  int polls() const { return polls_; }
  // Calls of WaitForInput, so a test sees where the program idles and where it never does.
  int waits() const { return waits_; }
  bool shift_watch_active() const { return shift_watch_active_; }
  std::uint64_t delayed_microseconds() const { return delayed_us_; }
  // When the last requested tone ends.
  double sound_end() const { return sounding_end_; }

  // --- Machine ---
  void Present(const TextScreen& screen) override;
  KeyToken PollKey() override;
  void WaitForInput(double at_most_ticks) override;
  void Tone(double frequency, double ticks) override;
  void Delay(std::chrono::microseconds duration) override;
  LocalDateTime Now() override;
  Result<std::unique_ptr<ByteSource>> OpenForReading(const std::string& name) override;
  Result<Done> BeginShiftWatch() override;
  std::uint16_t ShiftState() override;
  double WaitForShiftChange(std::uint16_t from, double at_most_ticks) override;
  void EndShiftWatch() override { shift_watch_active_ = false; }
  // Fixed (0 unless a test sets it), so that every test draws the same numbers.
  std::uint64_t RunSalt() override { return run_salt_; }
  void SetRunSalt(std::uint64_t salt) { run_salt_ = salt; }

 private:
  struct ScriptedKey {
    double due;
    KeyToken key;
    bool pasted = false;
  };
  struct ScriptedShift {
    double due;
    std::uint16_t state;
  };
  // When the next scripted shift state after now is due; kNoTimeLimit when none is.
  double NextShiftDue() const;
  // Into the keyboard buffer, with how they came: keys due while the program waits for them
  // came together, a paste as a paste, others typed while it was busy.
  void TypeDueKeys(KeyArrival arrival);
  // When the next scripted key comes: now for an untimed one, never when there is none.
  double NextKeyDue() const;
  void TimePasses() { empty_polls_in_a_row_ = 0; }

  double now_ = 0;
  double sounding_end_ = 0;
  std::vector<ScriptedKey> script_;
  std::size_t next_key_ = 0;
  double idle_since_last_key_ = 0;
  KeyboardBuffer keyboard_;
  std::vector<LoggedTone> tones_;
  std::vector<TextScreen> tone_screens_;
  bool snapshot_at_tones_ = false;
  double end_runs_at_ = -1;
  std::function<void()> wait_observer_;
  TextScreen presented_;
  int presents_ = 0;
  int polls_ = 0;
  int waits_ = 0;
  std::uint64_t run_salt_ = 0;
  int empty_polls_in_a_row_ = 0;
  std::uint64_t delayed_us_ = 0;

  LocalDateTime start_time_{2026, 12, 22, 10, 0, 0};
  bool clock_stopped_ = false;

  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> unreadable_;
  std::vector<ScriptedShift> shift_script_;
  std::optional<std::string> shift_unavailable_;
  bool shift_watch_active_ = false;
  bool shift_looks_only_ = false;
  int shift_reads_ = 0;
};

}  // namespace veka::testing
