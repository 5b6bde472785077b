#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/app.h"
#include "fuzz/program_watch.h"
#include "fuzz/random_keys.h"
#include "support/screen_text.h"
#include "support/virtual_machine.h"

namespace veka::fuzz {

// A rule broken while the program ran; the text says which, after which keys, on which screen.
class RuleBroken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every key of the session has been typed and the program asks for another.
struct SessionOver {};

// The virtual PC with a watch on the program: the rules are checked at every key poll, and a
// program that keeps sounding for a long time without ever reading the keyboard is caught.
class FuzzMachine : public testing::VirtualMachine {
 public:
  // Longer than any screen may sound between two looks at the keyboard (the slowest symbol at
  // the longest lengths lasts about a minute).
  static constexpr double kMaxTicksWithoutPoll = 20 * 60 * kTicksPerSecond;
  static constexpr std::size_t kKeysRemembered = 30;
  static constexpr int kMainMenuRetries = 9;
  // The time an idle user lets pass at a wait.
  static constexpr double kIdleStepTicks = 0.5;
  // A user stays this long at most, and then leaves a program that still reads the keyboard, but
  // only one who has not been pressing F1 meanwhile: the receiver plays until it is told to stop,
  // and drains a long paste one key a character, which at the longest lengths takes hours with no
  // F1 among the keys. A screen that F1 does not end runs on into the machine's own limit.
  static constexpr double kLongestSessionTicks = 8 * 3600 * kTicksPerSecond;
  static constexpr double kF1Lately = 3600 * kTicksPerSecond;

  // Types up to `budget` keys from `keys`, as the program asks for them.
  FuzzMachine(std::atomic<std::uint64_t>& progress, RandomKeys& keys, std::uint64_t budget)
      : progress_(progress), keys_(keys), budget_(budget) {}

  void Watch(App& app) {
    watch_.emplace(app);
    app_ = &app;
  }
  std::uint64_t keys_read() const { return keys_read_; }
  std::uint64_t keys_typed() const { return keys_typed_; }
  const std::map<std::string, std::uint64_t>& polls_on() const { return watch_->polls_on(); }

  KeyToken PollKey() override {
    ++progress_;
    CheckRules(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    if (!KeysLeft()) TypeSome();
    KeyToken key = VirtualMachine::PollKey();
    last_poll_ = now();
    if (key.IsF1()) last_f1_ = last_poll_;
    if (last_poll_ > kLongestSessionTicks && last_poll_ - last_f1_ > kF1Lately) throw SessionOver{};
    if (key.empty()) {
      if (!KeysLeft() && keys_typed_ >= budget_) throw SessionOver{};
      return key;
    }
    ++keys_read_;
    recent_.push_back(key);
    if (recent_.size() > kKeysRemembered) recent_.pop_front();
    return key;
  }

  // The user may type at any wait; one who types nothing lets a little time pass, so screens
  // that wait without a limit still come back to poll.
  void WaitForInput(double at_most_ticks) override {
    ++progress_;
    if (!KeysLeft()) TypeSome();
    if (!KeysLeft() && keys_typed_ >= budget_) throw SessionOver{};
    VirtualMachine::WaitForInput(KeysLeft() ? at_most_ticks : std::min(at_most_ticks, kIdleStepTicks));
  }

  void Tone(double frequency, double ticks) override {
    ++progress_;
    VirtualMachine::Tone(frequency, ticks);
    CheckStillListening();
  }

  void Delay(std::chrono::microseconds duration) override {
    ++progress_;
    VirtualMachine::Delay(duration);
    CheckStillListening();
  }

  // The keys read last, oldest first.
  std::string RecentKeys() const {
    std::string out;
    for (const KeyToken& k : recent_) out += (out.empty() ? "" : " ") + Describe(k);
    return out;
  }

  std::string Situation() const {
    std::ostringstream out;
    out << "after key " << keys_read_ << " of the session, virtual tick " << now()
        << "; the last keys: " << RecentKeys() << "\nthe screen:\n"
        << (app_ ? testing::ScreenDump(app_->services.screen()) : std::string());
    return out.str();
  }

 private:
  // The user types the next key, a burst of keys at once, or nothing at this poll.
  void TypeSome() {
    if (keys_typed_ >= budget_ || keys_.IdleNow()) return;
    if (keys_.PasteNow()) {
      PasteAt(0, keys_.PasteText());  // counts as one key of the budget: a paste is one act
      ++keys_typed_;
      return;
    }
    const int burst = keys_.BurstNow() ? keys_.BurstLength() : 1;
    for (int i = 0; i < burst && keys_typed_ < budget_; ++i, ++keys_typed_) {
      if (burst > 1) {
        PressAt(0, keys_.Next());  // due already: typed at once, into a full buffer too
      } else {
        Press(NextOnThisScreen());
      }
    }
  }

  // Nine times in ten a key that would end the program from the main menu is typed again, so
  // that a session gets deep into the screens before the user leaves.
  KeyToken NextOnThisScreen() {
    KeyToken key = keys_.Next();
    if (!watch_ || !watch_->OnMainMenu()) return key;
    for (int retry = 0; retry < kMainMenuRetries && EndsProgram(key); ++retry) key = keys_.Next();
    return key;
  }

  bool EndsProgram(const KeyToken& key) const {
    return key.IsChar('0') || (key.IsChar(kEnter) && app_->highlighted == 0);
  }

  void CheckRules(std::uintptr_t frame) {
    if (!watch_) return;
    // Whatever waits for a key must first have shown the screen as drawn.
    if (presented().Version() != app_->services.screen().Version()) {
      throw RuleBroken("the program waits for a key while the terminal shows an older screen\n" +
                       Situation());
    }
    const std::string broken = watch_->Check(frame);
    if (!broken.empty()) throw RuleBroken(broken + "\n" + Situation());
  }

  void CheckStillListening() {
    if (now() - last_poll_ <= kMaxTicksWithoutPoll) return;
    std::ostringstream out;
    out << "the program has sounded for " << (now() - last_poll_) / kTicksPerSecond
        << " virtual seconds without reading a key\n"
        << Situation();
    throw RuleBroken(out.str());
  }

  std::atomic<std::uint64_t>& progress_;
  RandomKeys& keys_;
  std::uint64_t budget_;
  std::uint64_t keys_typed_ = 0;
  std::optional<ProgramWatch> watch_;
  const App* app_ = nullptr;
  std::uint64_t keys_read_ = 0;
  double last_poll_ = 0;
  double last_f1_ = 0;
  std::deque<KeyToken> recent_;
};

}  // namespace veka::fuzz
