#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/keyboard_buffer.h"
#include "core/machine.h"
#include "platform/web/page_bridge.h"

namespace veka {

// The PC made of a web page: its canvas for the screen, its keyboard events for the keys and the
// shift state, its audio clock for the tones, and the files the user gave it. Every blocking call
// suspends the program (Asyncify) and lets the browser run until a promise of the page settles,
// so waiting never spins.
class WebMachine final : public Machine {
 public:
  WebMachine();

  void Present(const TextScreen& screen) override;
  KeyToken PollKey() override;
  void WaitForInput(double at_most_ticks) override;
  void Tone(double frequency, double ticks) override;
  void Delay(std::chrono::microseconds duration) override;
  LocalDateTime Now() override;
  Result<std::unique_ptr<ByteSource>> OpenForReading(const std::string& name) override;
  // The page sees every press and release of the modifiers, so it can always tell.
  Result<Done> BeginShiftWatch() override { return Result<Done>::Ok({}); }
  std::uint16_t ShiftState() override;
  double WaitForShiftChange(std::uint16_t from, double at_most_ticks) override;
  void EndShiftWatch() override {}
  std::uint64_t RunSalt() override { return salt_; }

 private:
  // Takes the page's key events into the keyboard buffer, within kMostReadingPerLook; those that
  // came while the program waited for keys are all kept.
  void Pump(bool waiting_for_keys);
  // The page's shift bits and the Insert bit of the keys taken so far.
  std::uint16_t ShiftBits() const;

  KeyboardBuffer keyboard_;
  std::uint64_t salt_;
  std::array<std::uint8_t, page::kVideoBytes> video_{};
};

}  // namespace veka
