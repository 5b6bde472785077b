#include "platform/terminal/terminal_machine.h"

#include <pthread.h>
#include <sys/random.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "core/keyboard_buffer.h"
#include "platform/sound/feed/audio_output.h"
#include "platform/sound/portaudio/open_output.h"
#include "platform/terminal/console_shift.h"
#include "platform/posix/file_source.h"
#include "platform/terminal/key_decoder.h"
#include "platform/posix/signal_handlers.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_input.h"
#include "platform/posix/terminal_rescue.h"
#include "platform/terminal/terminal_session.h"
#include "platform/posix/termination.h"
#include "platform/terminal/x11_shift.h"

namespace veka {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::chrono::seconds kNoticeTime{6};
constexpr milliseconds kKittyAnswerWait{500};
constexpr milliseconds kDelaySlice{50};

constexpr char kKeysDropped[] =
    "That was more than the keyboard buffer keeps (65536 keys): the rest of it was dropped.";

// Ask for the kitty keyboard flags, then for the device attributes every terminal answers: the
// first answer arrives only from a terminal that speaks the protocol.
constexpr char kKittyQuery[] = "\x1b[?u\x1b[c";
// Disambiguate (1), event types (2), alternate keys (4), all keys as escape codes (8): only with
// the last do modifier keys pressed alone report their presses and releases.
constexpr char kKittyPush[] = "\x1b[>15u";
constexpr char kKittyPop[] = "\x1b[<u";

constexpr char kNoShiftSource[] =
    "This terminal does not report the Alt key; use the Linux console, kitty or X11.";

// Control characters that the terminal turns into signals, unless the kitty protocol reports
// them as keys instead.
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kCtrlBackslash = 28;
constexpr unsigned char kCtrlZ = 26;

// For as long as a wait for the straight key lasts, however it ends.
class SoundHeldAwake {
 public:
  explicit SoundHeldAwake(AudioOutput& audio) : audio_(audio) { audio_.HoldAwake(true); }
  ~SoundHeldAwake() { audio_.HoldAwake(false); }
  SoundHeldAwake(const SoundHeldAwake&) = delete;
  SoundHeldAwake& operator=(const SoundHeldAwake&) = delete;

 private:
  AudioOutput& audio_;
};

// The run's salt for the random draws, from the system's entropy; the steady clock and the
// process id where the system gives none.
std::uint64_t DrawRunSalt() {
  std::uint64_t salt = 0;
  if (::getrandom(&salt, sizeof salt, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof salt)) return salt;
  return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) ^
         (static_cast<std::uint64_t>(::getpid()) << 32);
}

class CursesMachine final : public TerminalMachine {
 public:
  static std::unique_ptr<CursesMachine> Open(std::string& why_not);
  ~CursesMachine() override { EndShiftWatch(); }

  void Present(const TextScreen& screen) override { display_->Present(screen); }
  KeyToken PollKey() override;
  void WaitForInput(double at_most_ticks) override;
  void Tone(double frequency, double ticks) override;
  void Delay(std::chrono::microseconds duration) override;
  LocalDateTime Now() override;
  Result<std::unique_ptr<ByteSource>> OpenForReading(const std::string& name) override;
  Result<Done> BeginShiftWatch() override;
  std::uint16_t ShiftState() override;
  // The shift state without a look at the keyboard first, for a wait that has just looked.
  std::uint16_t ShiftBits();
  double WaitForShiftChange(std::uint16_t from, double at_most_ticks) override;
  void EndShiftWatch() override;
  std::uint64_t RunSalt() override { return salt_; }
  std::string FarewellNotes() const override;

 private:
  CursesMachine() = default;

  void ServiceSignals();
  void Suspend();
  // Reads what the terminal sent; keys that come while the program waits for them are all kept.
  // Then takes the sound's notice, if it has one.
  void Pump(bool waiting_for_keys);
  // The reading alone, which the sound's own waits call: it never calls back into the sound.
  void ReadKeyboard(bool waiting_for_keys);
  void Accept(const KeyToken& key, KeyArrival arrival);
  void SayDroppedKeys(Clock::time_point now);
  void TakeAudioNotice(Clock::time_point now);
  // When something needs the machine's attention while it waits: an Escape to deliver, a notice
  // to take away. Max when nothing does.
  Clock::time_point NextChore() const;
  bool TerminalSpeaksKitty();
  void PushKittyFlags();
  void PopKittyFlags();

  // Declared first, destroyed last: the handlers outlive everything that relies on them.
  SignalHandlers signals_;
  std::unique_ptr<TerminalSession> session_;
  std::optional<TerminalDisplay> display_;
  KeyDecoder decoder_;
  // What the decoder gave at the last look; kept for its room.
  std::vector<DecodedKey> decoded_;
  TerminalInput input_;
  KeyboardBuffer keyboard_;
  std::uint64_t salt_ = DrawRunSalt();
  std::unique_ptr<ShiftSource> shift_source_;
  bool kitty_flags_pushed_ = false;
  std::vector<std::string> notices_;
  // Destroyed first: the sound stops before the terminal is given back.
  std::unique_ptr<AudioOutput> audio_;
};

std::unique_ptr<CursesMachine> CursesMachine::Open(std::string& why_not) {
  std::unique_ptr<CursesMachine> machine(new CursesMachine());
  machine->session_ = TerminalSession::Open(why_not);
  if (machine->session_ == nullptr) return nullptr;
  TerminalInput::TakeOver();
  machine->display_.emplace(machine->session_->depth());
  machine->display_->Present(TextScreen());
  // Threads the sound library starts inherit a mask that keeps our signals away from them, so
  // a signal always interrupts the main thread's wait at once.
  const sigset_t caught = SignalHandlers::Caught();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &caught, &before);
  // The sound's waits read the keyboard too, so a flood is read while a tone plays (each look
  // within kMostReadingPerLook). Only when the terminal has sent something: a look at an empty
  // keyboard at every slice of the wait was seen to move tone ends by 3 samples in a parade
  // without pauses, where they otherwise keep within one.
  CursesMachine* self = machine.get();
  machine->audio_ = OpenSoundOutput([self] {
    ThrowIfTerminationRequested();
    if (TerminalInput::HasInput()) self->ReadKeyboard(false);
  });
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  machine->TakeAudioNotice(Clock::now());
  return machine;
}

void CursesMachine::ServiceSignals() {
  ThrowIfTerminationRequested();
  if (SignalHandlers::TakeSuspendRequest()) Suspend();
  if (SignalHandlers::TakeContinued()) {
    // Stopped and continued from outside: the shell may have used the terminal meanwhile.
    session_->Return();
    display_->RepaintTerminal();
  }
}

void CursesMachine::Suspend() {
  const bool kitty = kitty_flags_pushed_;
  if (kitty) PopKittyFlags();
  session_->Leave();
  SignalHandlers::StopHere();
  session_->Return();
  if (kitty) PushKittyFlags();
  display_->RepaintTerminal();
}

void CursesMachine::Pump(bool waiting_for_keys) {
  ReadKeyboard(waiting_for_keys);
  TakeAudioNotice(Clock::now());
}

void CursesMachine::ReadKeyboard(bool waiting_for_keys) {
  const Clock::time_point start = Clock::now();
  Clock::time_point now = start;
  for (;;) {
    const bool more = input_.ReadPiece(decoder_, now);
    decoder_.Advance(now);
    decoder_.TakeKeysInto(decoded_);
    for (const DecodedKey& key : decoded_) {
      Accept(key.token, ArrivalOf(key.pasted, waiting_for_keys));
    }
    if (!more) break;
    now = Clock::now();
    if (now - start >= kMostReadingPerLook) break;
  }
  if (input_.TakeResize(now)) display_->RedrawAll();
  SayDroppedKeys(now);
  display_->Tick(now);
}

void CursesMachine::Accept(const KeyToken& key, KeyArrival arrival) {
  if (kitty_flags_pushed_) {
    const int signal_number = key.IsChar(kCtrlC)           ? SIGINT
                              : key.IsChar(kCtrlBackslash) ? SIGQUIT
                              : key.IsChar(kCtrlZ)         ? SIGTSTP
                                                           : 0;
    if (signal_number != 0) {
      ::raise(signal_number);
      return;
    }
  }
  keyboard_.Push(key, arrival);
}

void CursesMachine::SayDroppedKeys(Clock::time_point now) {
  if (keyboard_.TakeDropped() == 0) return;
  display_->ShowNotice(kKeysDropped, now + kNoticeTime);
}

void CursesMachine::TakeAudioNotice(Clock::time_point now) {
  if (audio_ == nullptr) return;
  std::string notice = audio_->TakeNotice();
  if (notice.empty()) return;
  std::replace(notice.begin(), notice.end(), '\n', ' ');
  notices_.push_back(notice);
  display_->ShowNotice(notice, now + kNoticeTime);
}

Clock::time_point CursesMachine::NextChore() const {
  Clock::time_point next = Clock::time_point::max();
  if (const auto deadline = decoder_.Deadline()) next = std::min(next, *deadline);
  if (const auto ends = display_->NoticeEnds()) next = std::min(next, *ends);
  return next;
}

KeyToken CursesMachine::PollKey() {
  ServiceSignals();
  Pump(false);
  return keyboard_.Pop();
}

constexpr Clock::duration kOneTick =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kTicksPerSecond));

// When a wait begun at `start` for at most so many ticks gives up.
Clock::time_point GiveUpAfter(Clock::time_point start, double at_most_ticks) {
  if (WaitsOnlyForAKey(at_most_ticks)) return Clock::time_point::max();
  return start + std::chrono::duration_cast<Clock::duration>(
                     std::chrono::duration<double>(std::max(0.0, at_most_ticks) / kTicksPerSecond));
}

void CursesMachine::WaitForInput(double at_most_ticks) {
  ServiceSignals();
  Pump(true);
  const Clock::time_point start = Clock::now();
  const Clock::time_point give_up = GiveUpAfter(start, at_most_ticks);
  while (keyboard_.empty()) {
    const Clock::time_point now = Clock::now();
    if (now >= give_up) return;
    // Every read empties the terminal library's own buffer, so waiting on the descriptor
    // misses nothing; a signal ends the wait early and is seen at once.
    input_.Wait(now, std::min(give_up, NextChore()));
    ServiceSignals();
    Pump(true);
  }
}

void CursesMachine::Tone(double frequency, double ticks) {
  ServiceSignals();
  audio_->Tone(frequency, ticks);
  ServiceSignals();
  Pump(false);
}

void CursesMachine::Delay(std::chrono::microseconds duration) {
  ServiceSignals();
  const Clock::time_point end = Clock::now() + duration;
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    const auto slice = std::min<Clock::duration>(end - now, kDelaySlice);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(slice);
    const timespec pause{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(slice - seconds).count())};
    ::nanosleep(&pause, nullptr);  // a signal ends it early and is seen below
    ServiceSignals();
    Pump(false);
  }
}

LocalDateTime CursesMachine::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  constexpr long kNanosecondsPerMicrosecond = 1000;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec,
          static_cast<int>(now.tv_nsec / kNanosecondsPerMicrosecond)};
}

bool CursesMachine::TerminalSpeaksKitty() {
  (void)decoder_.TakeKittyFlagsReply();
  (void)decoder_.TakeDeviceAttributesReply();
  TerminalSession::WriteRaw(kKittyQuery);
  const Clock::time_point give_up = Clock::now() + kKittyAnswerWait;
  bool kitty = false;
  for (;;) {
    Pump(false);
    kitty = decoder_.TakeKittyFlagsReply() || kitty;
    if (decoder_.TakeDeviceAttributesReply()) return kitty;
    const Clock::time_point now = Clock::now();
    if (now >= give_up) return kitty;
    input_.Wait(now, std::min(give_up, NextChore()));
    ThrowIfTerminationRequested();
  }
}

void CursesMachine::PushKittyFlags() {
  // Marked before the sequence goes out: a forced end in between then pops flags that were
  // perhaps never pushed, which is harmless, instead of leaving the terminal in that mode.
  SetKittyFlagsPushed(true);
  kitty_flags_pushed_ = true;
  TerminalSession::WriteRaw(kKittyPush);
  decoder_.ResetKittyState();
}

void CursesMachine::PopKittyFlags() {
  TerminalSession::WriteRaw(kKittyPop);
  kitty_flags_pushed_ = false;
  SetKittyFlagsPushed(false);
  decoder_.ResetKittyState();
}

Result<Done> CursesMachine::BeginShiftWatch() {
  EndShiftWatch();
  if ((shift_source_ = OpenConsoleShift(STDIN_FILENO)) != nullptr) return Result<Done>::Ok({});
  if (TerminalSpeaksKitty()) {
    PushKittyFlags();
    return Result<Done>::Ok({});
  }
  std::string x11_why_not;
  shift_source_ = OpenX11Shift(x11_why_not);
  // libX11 may have written to the terminal while it tried.
  display_->RepaintTerminal();
  if (shift_source_ != nullptr) return Result<Done>::Ok({});
  return Result<Done>::Failure(kNoShiftSource);
}

Result<std::unique_ptr<ByteSource>> CursesMachine::OpenForReading(const std::string& name) {
  // Names are typed in code page 437; the system's file names are UTF-8.
  std::string why_not;
  std::unique_ptr<ByteSource> bytes = OpenFileForReading(Cp437ToUtf8(name), why_not);
  if (bytes == nullptr) return Result<std::unique_ptr<ByteSource>>::Failure(why_not);
  return Result<std::unique_ptr<ByteSource>>::Ok(std::move(bytes));
}

std::uint16_t CursesMachine::ShiftState() {
  Pump(false);
  return ShiftBits();
}

std::uint16_t CursesMachine::ShiftBits() {
  std::uint16_t bits = keyboard_.InsertBit();
  if (shift_source_ != nullptr) {
    bits |= shift_source_->Read();
  } else if (kitty_flags_pushed_) {
    bits |= decoder_.KittyShiftBits();
  }
  return bits;
}

// The terminal's own reports (a kitty terminal's modifier keys, the Insert key everywhere) and a
// source with a descriptor to sleep on are waited for. A source that can only be asked is asked
// once a tick from the wait's start, as a screen looking every tick would ask it, without a tick
// of silence's way through the sound each time; a change it shows counts from that look's tick.
double CursesMachine::WaitForShiftChange(std::uint16_t from, double at_most_ticks) {
  const int news = shift_source_ == nullptr ? -1 : shift_source_->ChangeDescriptor();
  const bool asked = shift_source_ != nullptr && news < 0;
  const SoundHeldAwake held(*audio_);
  ServiceSignals();
  Pump(true);
  const Clock::time_point start = Clock::now();
  const Clock::time_point give_up = GiveUpAfter(start, at_most_ticks);
  const auto ticks_since_start = [start](Clock::time_point when) {
    return std::chrono::duration<double>(when - start).count() * kTicksPerSecond;
  };
  Clock::time_point next_look = start + kOneTick;
  Clock::time_point seen_at = start;
  for (;;) {
    if (ShiftBits() != from) return ticks_since_start(seen_at);
    const Clock::time_point now = Clock::now();
    if (!keyboard_.empty() || now >= give_up) return ticks_since_start(now);
    const Clock::time_point until = std::min({give_up, NextChore(), asked ? next_look : Clock::time_point::max()});
    if (shift_source_ == nullptr || !shift_source_->HasNewsUnread()) input_.Wait(now, until, news);
    seen_at = Clock::now();
    if (asked && seen_at >= next_look) {
      seen_at = next_look;
      next_look += kOneTick;
    }
    ServiceSignals();
    Pump(true);
  }
}

void CursesMachine::EndShiftWatch() {
  if (kitty_flags_pushed_) PopKittyFlags();
  shift_source_.reset();
}

std::string CursesMachine::FarewellNotes() const {
  std::string notes;
  for (const std::string& notice : notices_) notes += "veka: " + notice + "\n";
  return notes;
}

}  // namespace

std::unique_ptr<TerminalMachine> TerminalMachine::Open(std::string& why_not) {
  return CursesMachine::Open(why_not);
}

}  // namespace veka
