#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/key_token.h"
#include "core/machine.h"
#include "core/random.h"
#include "core/result.h"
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
  // The oldest waiting key, or an empty token at once.
  KeyToken ReadKey();
  // Reads keys until one is not empty, waiting in between.
  KeyToken WaitForKey();
  // Waits until a key is waiting or the time is up, whichever comes first.
  void WaitForInput(double at_most_ticks);
  // The wait of a screen that shows a running clock: until a key is waiting or the clock has
  // begun the next of `beats_per_second` equal parts of its second (with 1: its next second),
  // whichever comes first. Returns at once when the second has turned since the screen last read
  // the time, so no second is ever skipped. Returns the ticks it was prepared to wait.
  double WaitForInputOrClockBeat(int beats_per_second = 1);
  // Shows "? ", takes a line with echo and moves to the next row; nullopt when F1 cancels it.
  // The line stays on its row: when it grows longer than the room left, its end is shown.
  std::optional<std::string> ReadLine();
  Result<Done> BeginShiftWatch() { return machine_.BeginShiftWatch(); }
  std::uint16_t ShiftState() { return machine_.ShiftState(); }
  double WaitForShiftChange(std::uint16_t from, double at_most_ticks) {
    PresentIfChanged();
    return machine_.WaitForShiftChange(from, at_most_ticks);
  }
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
  // The seed is mixed with the machine's salt, so two runs at the same pace draw differently.
  void Reseed(std::int64_t seed);

  // Files. Fails with a plain-words reason when the file cannot be read.
  Result<TextFile> OpenForReading(const std::string& name);

 private:
  void PresentIfChanged();
  LocalDateTime ReadClock();
  // Shows as much of the line's end as fits from first_column on; `shown` is how many
  // characters are on the row now.
  void ShowLineEnd(const std::string& line, int row, int first_column, std::size_t& shown);

  Machine& machine_;
  TextScreen screen_;
  veka::Random random_;
  std::uint64_t presented_version_ = ~std::uint64_t{0};
  // The first reading of the clock a screen has taken since the last wait for a clock beat: the
  // oldest time it may show.
  std::optional<LocalDateTime> first_shown_since_wait_;
};

}  // namespace veka
