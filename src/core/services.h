#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/key_token.h"
#include "core/machine.h"
#include "core/random.h"
#include "core/text_file.h"
#include "core/text_screen.h"

namespace veka {

// The PC operations every screen calls. It owns the video memory and the random sequence and
// hands the screen to the machine before every wait, so what is shown is always what was drawn.
class Services {
 public:
  explicit Services(Machine& machine) : machine_(machine) {}

  // Screen.
  void SetColors(int foreground, int background, int border) {
    screen_.SetColors(foreground, background, border);
  }
  void ClearScreen() { screen_.ClearScreen(); }
  void PlaceCursor(int row, int column) { screen_.PlaceCursor(row, column); }
  void PrintText(std::string_view text, bool line_break = false) {
    screen_.PrintText(text, line_break);
  }
  void PrintAt(int row, int column, std::string_view text) {
    screen_.PlaceCursor(row, column);
    screen_.PrintText(text, false);
  }
  void PrintNumber(double value, bool line_break = false) { screen_.PrintNumber(value, line_break); }
  void PrintNumberFormatted(double value) { screen_.PrintNumberFormatted(value); }
  int CursorRow() const { return screen_.CursorRow(); }
  int CursorColumn() const { return screen_.CursorColumn(); }
  const TextScreen& screen() const { return screen_; }

  // Keyboard.
  KeyToken ReadKey();
  // Shows "? ", takes a line with echo and moves to the next row; nullopt when F1 cancels it.
  std::optional<std::string> ReadLine();
  std::string BeginShiftWatch() { return machine_.BeginShiftWatch(); }
  std::uint16_t ShiftState() { return machine_.ShiftState(); }
  void EndShiftWatch() { machine_.EndShiftWatch(); }

  // Sound and time.
  void Tone(double frequency, double ticks);
  void Silence(double ticks) { Tone(kSilence, ticks); }
  // A silence of the given ticks followed by one of a single tick.
  void Pause(double ticks) {
    Silence(ticks);
    Silence(1);
  }
  // Ends whatever sounds, at once.
  void CutSound() { Tone(kSilence, 0); }
  void Delay(std::chrono::microseconds duration);
  std::string TimeString();
  std::string DateString();

  // Random numbers.
  double Random() { return random_.Next(); }
  int Draw(int n) { return random_.Draw(n); }
  void Reseed(std::int64_t seed) { random_.Reseed(seed); }

  // Files. Nullopt with a plain-words reason when the file cannot be read.
  std::optional<TextFile> OpenForReading(const std::string& name, std::string& why_not);

 private:
  void PresentIfChanged();

  Machine& machine_;
  TextScreen screen_;
  veka::Random random_;
  std::uint64_t presented_version_ = ~std::uint64_t{0};
};

}  // namespace veka
