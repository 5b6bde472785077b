#include "platform/terminal/terminal_machine.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/key_queue.h"
#include "platform/sound/audio_output.h"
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

// An empty poll right after another one sleeps this long at most, unless a key comes first:
// an idle menu then costs almost nothing, and a key still counts the moment it arrives. A
// clock on the screen moves on at most this late.
constexpr milliseconds kIdleWait{100};
// A program that polls twice between two tones must still ask for the next tone before the last
// one has run out; an idle wait ends this long before that at the latest.
constexpr milliseconds kToneLead{10};
constexpr std::chrono::seconds kNoticeTime{6};
constexpr milliseconds kKittyAnswerWait{500};
constexpr milliseconds kDelaySlice{50};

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

milliseconds Until(Clock::time_point now, Clock::time_point then) {
  if (then <= now) return milliseconds(0);
  return std::chrono::ceil<milliseconds>(then - now);
}

class CursesMachine final : public TerminalMachine {
 public:
  static std::unique_ptr<CursesMachine> Open(std::string& why_not);
  ~CursesMachine() override { EndShiftWatch(); }

  void Present(const TextScreen& screen) override { display_->Present(screen); }
  KeyToken PollKey() override;
  void Tone(double frequency, double ticks) override;
  void Delay(std::chrono::microseconds duration) override;
  LocalDateTime Now() override;
  std::unique_ptr<ByteSource> OpenForReading(const std::string& name, std::string& why_not) override {
    return OpenFileForReading(name, why_not);
  }
  std::string BeginShiftWatch() override;
  std::uint16_t ShiftState() override;
  void EndShiftWatch() override;
  std::string FarewellNotes() const override;

 private:
  CursesMachine() = default;

  void ServiceSignals();
  void Suspend();
  void Pump();
  void Accept(const KeyToken& key);
  void TakeAudioNotice(Clock::time_point now);
  milliseconds IdleWait(Clock::time_point now) const;
  bool TerminalSpeaksKitty();
  void PushKittyFlags();
  void PopKittyFlags();

  // Declared first, destroyed last: the handlers outlive everything that relies on them.
  SignalHandlers signals_;
  std::unique_ptr<TerminalSession> session_;
  std::optional<TerminalDisplay> display_;
  KeyDecoder decoder_;
  KeyQueue queue_;
  // Set by a key poll, cleared by a tone or a delay that takes time.
  bool polled_since_other_work_ = false;
  // When the last tone requested ends, as far as the program can tell.
  Clock::time_point sound_ends_{};
  std::unique_ptr<ShiftSource> shift_source_;
  bool kitty_flags_pushed_ = false;
  // The PC's Insert toggle, switched by the Insert key like the BIOS did.
  std::uint16_t insert_bit_ = 0;
  std::vector<std::string> notices_;
  // Destroyed first: the sound stops before the terminal is given back.
  std::unique_ptr<AudioOutput> audio_;
};

std::unique_ptr<CursesMachine> CursesMachine::Open(std::string& why_not) {
  std::unique_ptr<CursesMachine> machine(new CursesMachine());
  machine->session_ = TerminalSession::Open(why_not);
  if (machine->session_ == nullptr) return nullptr;
  machine->display_.emplace(machine->session_->depth());
  machine->display_->Present(TextScreen());
  // Threads the sound library starts inherit a mask that keeps our signals away from them, so
  // a signal always interrupts the main thread's wait at once.
  const sigset_t caught = SignalHandlers::Caught();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &caught, &before);
  machine->audio_ = OpenSoundOutput(&ThrowIfTerminationRequested);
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

void CursesMachine::Pump() {
  const Clock::time_point now = Clock::now();
  if (TerminalInput::Drain(decoder_, now)) display_->RedrawAll();
  decoder_.Advance(now);
  for (const KeyToken& key : decoder_.TakeKeys()) Accept(key);
  TakeAudioNotice(now);
  display_->Tick(now);
}

void CursesMachine::Accept(const KeyToken& key) {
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
  if (key == KeyToken::Extended(kInsertKey)) insert_bit_ ^= kInsertBit;
  queue_.Push(key);  // a full queue drops the key, as the PC's keyboard buffer did
}

void CursesMachine::TakeAudioNotice(Clock::time_point now) {
  if (audio_ == nullptr) return;
  std::string notice = audio_->TakeNotice();
  if (notice.empty()) return;
  std::replace(notice.begin(), notice.end(), '\n', ' ');
  notices_.push_back(notice);
  display_->ShowNotice(notice, now + kNoticeTime);
}

milliseconds CursesMachine::IdleWait(Clock::time_point now) const {
  milliseconds wait = kIdleWait;
  if (const auto deadline = decoder_.Deadline()) wait = std::min(wait, Until(now, *deadline));
  if (const auto ends = display_->NoticeEnds()) wait = std::min(wait, Until(now, *ends));
  if (now < sound_ends_) {
    const Clock::time_point wake = sound_ends_ - kToneLead;
    wait = std::min(wait, Until(now, wake > now ? wake : sound_ends_));
  }
  return wait;
}

KeyToken CursesMachine::PollKey() {
  ServiceSignals();
  // The first empty poll after a tone or a delay returns at once, so a loop that polls between
  // tones never loses time; polls in a row wait on the terminal instead of spinning. Every read
  // empties the terminal library's own buffer, so waiting on the descriptor misses nothing.
  if (queue_.empty() && polled_since_other_work_) {
    TerminalInput::Wait(IdleWait(Clock::now()));
    ServiceSignals();
  }
  Pump();
  polled_since_other_work_ = true;
  return queue_.Pop();
}

void CursesMachine::Tone(double frequency, double ticks) {
  ServiceSignals();
  // Only a tone that takes time paces a loop; one that cuts the sound returns at once.
  if (ticks > 0) polled_since_other_work_ = false;
  audio_->Tone(frequency, ticks);
  // The tone has just started (or the sound was cut).
  sound_ends_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(ticks / kTicksPerSecond));
  ServiceSignals();
  Pump();
}

void CursesMachine::Delay(std::chrono::microseconds duration) {
  ServiceSignals();
  if (duration.count() > 0) polled_since_other_work_ = false;
  const Clock::time_point end = Clock::now() + duration;
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    const auto slice = std::min<Clock::duration>(end - now, kDelaySlice);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(slice);
    const timespec pause{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(slice - seconds).count())};
    ::nanosleep(&pause, nullptr);  // a signal ends it early and is seen below
    ServiceSignals();
  }
}

LocalDateTime CursesMachine::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool CursesMachine::TerminalSpeaksKitty() {
  (void)decoder_.TakeKittyFlagsReply();
  (void)decoder_.TakeDeviceAttributesReply();
  TerminalSession::WriteRaw(kKittyQuery);
  const Clock::time_point give_up = Clock::now() + kKittyAnswerWait;
  bool kitty = false;
  for (;;) {
    Pump();
    kitty = decoder_.TakeKittyFlagsReply() || kitty;
    if (decoder_.TakeDeviceAttributesReply()) return kitty;
    const Clock::time_point now = Clock::now();
    if (now >= give_up) return kitty;
    TerminalInput::Wait(std::min(kIdleWait, Until(now, give_up)));
    ThrowIfTerminationRequested();
  }
}

void CursesMachine::PushKittyFlags() {
  TerminalSession::WriteRaw(kKittyPush);
  kitty_flags_pushed_ = true;
  SetKittyFlagsPushed(true);
  decoder_.ResetKittyState();
}

void CursesMachine::PopKittyFlags() {
  TerminalSession::WriteRaw(kKittyPop);
  kitty_flags_pushed_ = false;
  SetKittyFlagsPushed(false);
  decoder_.ResetKittyState();
}

std::string CursesMachine::BeginShiftWatch() {
  EndShiftWatch();
  if ((shift_source_ = OpenConsoleShift(STDIN_FILENO)) != nullptr) return "";
  if (TerminalSpeaksKitty()) {
    PushKittyFlags();
    return "";
  }
  std::string x11_why_not;
  shift_source_ = OpenX11Shift(x11_why_not);
  // libX11 may have written to the terminal while it tried.
  display_->RepaintTerminal();
  if (shift_source_ != nullptr) return "";
  return kNoShiftSource;
}

std::uint16_t CursesMachine::ShiftState() {
  Pump();
  std::uint16_t bits = insert_bit_;
  if (shift_source_ != nullptr) {
    bits |= shift_source_->Read();
  } else if (kitty_flags_pushed_) {
    bits |= decoder_.KittyShiftBits();
  }
  return bits;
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
