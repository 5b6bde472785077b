/*
 * Plays a scripted PC for a program under test, with keys, shift states and files held in memory.
 * Time moves only when the program waits, delays, or asks for a tone while another still sounds.
 * Polls and waits move due keys from the script into the keyboard buffer, and PollKey takes them
 * from there. A run that would not end is stopped by KeysRanOut or BusyLoop, thrown out of the
 * machine call the program is making.
 */
#include "support/virtual_machine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "core/memory_bytes.h"

namespace veka::testing {

namespace {

// A program that runs this long in virtual time without finishing has a loop that never ends.
constexpr double kLongestRunTicks = 10 * 3600 * kTicksPerSecond;

}  // namespace

VirtualMachine::VirtualMachine() = default;

void VirtualMachine::PressAt(double tick, KeyToken key) { script_.push_back({tick, std::move(key)}); }

void VirtualMachine::PasteAt(double tick, const std::string& text) {
  for (char c : text) script_.push_back({tick, KeyToken::Char(static_cast<unsigned char>(c)), true});
}

void VirtualMachine::Type(const std::string& text) {
  for (char c : text) Press(KeyToken::Char(static_cast<unsigned char>(c)));
}

void VirtualMachine::SetTimeOfDay(int hour, int minute, int second, int microsecond) {
  start_time_.hour = hour;
  start_time_.minute = minute;
  start_time_.second = second;
  start_time_.microsecond = microsecond;
}

void VirtualMachine::SetDate(int year, int month, int day) {
  start_time_.year = year;
  start_time_.month = month;
  start_time_.day = day;
}

std::vector<LoggedTone> VirtualMachine::SoundingTones() const {
  std::vector<LoggedTone> sounding;
  for (const LoggedTone& t : tones_) {
    if (!t.IsSilence() && t.duration > 0) sounding.push_back(t);
  }
  return sounding;
}

void VirtualMachine::Present(const TextScreen& screen) {
  presented_ = screen;
  ++presents_;
}

void VirtualMachine::TypeDueKeys(KeyArrival arrival) {
  // The script is read in the order it was written, not sorted by time. A key due at tick 20 but
  // added after one due at 50 comes at 50, because the first key not yet due holds back those
  // behind it.
  while (next_key_ < script_.size()) {
    const ScriptedKey& next = script_[next_key_];
    // An untimed key is typed the moment the program finds the buffer empty; an untimed paste
    // arrives at once.
    if (next.due < 0 ? !next.pasted && !keyboard_.empty() : next.due > now_) break;
    keyboard_.Push(next.key, next.pasted ? KeyArrival::kPasted : arrival);
    ++next_key_;
  }
}

KeyToken VirtualMachine::PollKey() {
  if (wait_observer_) wait_observer_();
  ++polls_;
  TypeDueKeys(KeyArrival::kTyped);
  if (!keyboard_.empty()) {
    idle_since_last_key_ = 0;
    empty_polls_in_a_row_ = 0;
    return keyboard_.Pop();
  }
  // Checked only after the buffer was found empty, so keys already typed are still delivered once
  // the end time has passed.
  if (!KeysLeft() && end_runs_at_ >= 0 && now_ >= end_runs_at_) {
    throw KeysRanOut("the key script was used up and the run's end time has come");
  }
  // Empty polls leave the clock alone, so the time limits would never stop a polling loop; this
  // count does. A delivered key, a wait, a tone or a delay sets it back to 0.
  if (++empty_polls_in_a_row_ > kMostEmptyPollsInARow) {
    std::ostringstream what;
    what << "the program polled " << empty_polls_in_a_row_
         << " times in a row without waiting, sounding or delaying (virtual tick " << now_ << ")";
    throw BusyLoop(what.str());
  }
  return {};
}

double VirtualMachine::NextKeyDue() const {
  if (!KeysLeft()) return kNoTimeLimit;
  // An untimed key is due at -1 and an overdue one lies in the past; raising both to now keeps the
  // clock from running backwards.
  return std::max(now_, script_[next_key_].due);
}

void VirtualMachine::WaitForInput(double at_most_ticks) {
  if (wait_observer_) wait_observer_();
  ++waits_;
  TimePasses();
  TypeDueKeys(KeyArrival::kTogether);
  // A key already in the buffer ends the wait before the clock moves.
  if (!keyboard_.empty()) return;
  if (!KeysLeft() && end_runs_at_ >= 0 && now_ >= end_runs_at_) {
    throw KeysRanOut("the key script was used up and the run's end time has come");
  }
  // At tick 100, with a key due at 130 and a limit of 50, the wait ends at 130. A negative limit
  // counts as no wait.
  double until = std::min(NextKeyDue(), now_ + std::max(0.0, at_most_ticks));
  // Stopping exactly at the end time lets the next poll or wait see that it has come.
  if (!KeysLeft() && end_runs_at_ >= 0) until = std::min(until, std::max(now_, end_runs_at_));
  // A run given an end time may wait as long as it likes before that.
  if (!KeysLeft() && end_runs_at_ < 0) {
    // Idle time adds up over successive waits: four waits of 50 ticks just reach the grace of 200,
    // and a fifth throws before the clock moves.
    idle_since_last_key_ += until - now_;
    if (idle_since_last_key_ > kGraceTicks) {
      std::ostringstream what;
      what << "the key script was used up and the program kept waiting for a key (virtual tick "
           << now_ << ", " << polls_ << " polls, " << waits_ << " waits)";
      throw KeysRanOut(what.str());
    }
  }
  now_ = until;
  if (now_ > kLongestRunTicks) throw KeysRanOut("the program ran ten virtual hours without ending");
  // Keys that came due during the wait go into the buffer now, so they are marked as having
  // arrived together.
  TypeDueKeys(KeyArrival::kTogether);
}

void VirtualMachine::Tone(double frequency, double ticks) {
  if (wait_observer_) wait_observer_();
  idle_since_last_key_ = 0;
  TimePasses();
  if (ticks <= 0) {
    // Cut what sounds now and forget the rest.
    if (!tones_.empty() && sounding_end_ > now_) {
      LoggedTone& last = tones_.back();
      // A tone begun at tick 100 for 18 ticks and cut at 105 keeps a duration of 5.
      last.duration = std::max(0.0, now_ - last.start);
    }
    sounding_end_ = now_;
    // The cut itself is logged with duration 0, so it adds nothing to TotalTicks and SoundingTones
    // leaves it out.
    tones_.push_back({now_, frequency, 0});
    if (snapshot_at_tones_) tone_screens_.push_back(presented_);
    return;
  }
  // A request made while a tone sounds blocks until that tone ends. After a 5-tick tone begun at
  // 0, a request at tick 2 starts at 5; the new tone's own length does not move the clock.
  if (sounding_end_ > now_) now_ = sounding_end_;
  tones_.push_back({now_, frequency, ticks});
  if (snapshot_at_tones_) tone_screens_.push_back(presented_);
  sounding_end_ = now_ + ticks;
  if (now_ > kLongestRunTicks) throw KeysRanOut("the program ran ten virtual hours without ending");
}

void VirtualMachine::Delay(std::chrono::microseconds duration) {
  if (wait_observer_) wait_observer_();
  idle_since_last_key_ = 0;
  TimePasses();
  delayed_us_ += static_cast<std::uint64_t>(duration.count());
  now_ += static_cast<double>(duration.count()) * 1e-6 * kTicksPerSecond;
}

LocalDateTime VirtualMachine::Now() {
  using namespace std::chrono;
  const double into_start = start_time_.microsecond * 1e-6;
  // The starting fraction is added before the split so that it can carry: a start at .75 s plus
  // 0.5 s run gives 1.25 s, hence one elapsed second and 250,000 microseconds.
  const double since_start = (clock_stopped_ ? 0 : now_ / kTicksPerSecond) + into_start;
  const long long elapsed = static_cast<long long>(std::floor(since_start));
  const int microsecond =
      std::min(999'999, static_cast<int>((since_start - static_cast<double>(elapsed)) * 1e6));
  const sys_days day = year_month_day{year{start_time_.year}, month{static_cast<unsigned>(start_time_.month)},
                                      std::chrono::day{static_cast<unsigned>(start_time_.day)}};
  const sys_seconds t = day + hours{start_time_.hour} + minutes{start_time_.minute} +
                        seconds{start_time_.second} + seconds{elapsed};
  // Splitting off whole days carries the date over midnight: two seconds after 23:59:59 it is
  // 00:00:01 on the next day.
  const sys_days today = floor<days>(t);
  const year_month_day ymd{today};
  const hh_mm_ss<seconds> clock{t - today};
  return {static_cast<int>(ymd.year()),     static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(clock.hours().count()),
          static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
          microsecond};
}

Result<std::unique_ptr<ByteSource>> VirtualMachine::OpenForReading(const std::string& name) {
  using Opened = Result<std::unique_ptr<ByteSource>>;
  // Looked up first, so a name added both as readable and as unreadable fails with its reason.
  if (auto bad = unreadable_.find(name); bad != unreadable_.end()) return Opened::Failure(bad->second);
  auto file = files_.find(name);
  if (file == files_.end()) return Opened::Failure("There is no file named " + name);
  return Opened::Ok(std::make_unique<MemoryBytes>(file->second));
}

Result<Done> VirtualMachine::BeginShiftWatch() {
  if (shift_unavailable_) return Result<Done>::Failure(*shift_unavailable_);
  shift_watch_active_ = true;
  return Result<Done>::Ok({});
}

std::uint16_t VirtualMachine::ShiftState() {
  ++shift_reads_;
  std::uint16_t state = 0;
  // Due keys go in first because the buffer supplies the Insert bit merged into the result.
  TypeDueKeys(KeyArrival::kTyped);
  for (const ScriptedShift& s : shift_script_) {
    // Of the states already due, the one added last wins, whatever their times.
    if (s.due <= now_) state = s.state;
  }
  return static_cast<std::uint16_t>(state | keyboard_.InsertBit());
}

double VirtualMachine::NextShiftDue() const {
  double next = kNoTimeLimit;
  for (const ScriptedShift& s : shift_script_) {
    // Strictly later than now: a state due at this very tick is already in force and would give a
    // wait of no length.
    if (s.due > now_) next = std::min(next, s.due);
  }
  return next;
}

double VirtualMachine::WaitForShiftChange(std::uint16_t from, double at_most_ticks) {
  if (shift_looks_only_) return 0;
  const double start = now_;
  const double give_up = start + std::max(0.0, at_most_ticks);
  for (;;) {
    TypeDueKeys(KeyArrival::kTogether);
    // Returns the ticks actually waited, which is 0 when a key is ready or the state already
    // differs.
    if (!keyboard_.empty() || ShiftState() != from || now_ >= give_up) return now_ - start;
    // Sleeps to the next scripted state, a key or the limit, whichever is first, then looks again.
    // From tick 10 with a limit of 20 and a new state due at 15, it waits 5 ticks. WaitForInput's
    // run limits apply here too, so this can throw KeysRanOut.
    WaitForInput(std::min(NextShiftDue(), give_up) - now_);
  }
}

}  // namespace veka::testing
