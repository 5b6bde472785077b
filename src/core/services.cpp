/*
 * Stands between the screens and the machine. Drawing only changes the text screen in memory;
 * reading a key, waiting, sounding a tone or delaying first presents that screen if its version
 * has moved on. Clock readings leave a mark that the next wait for a clock beat checks and clears.
 * Line input is built from the same key and screen calls.
 */
#include "core/services.h"

#include <algorithm>
#include <cstdio>

#include "core/clock_second.h"

namespace veka {

namespace {
// Long enough for any path the system can open, so that a pasted name is never cut.
constexpr std::size_t kMaxLineInput = 4096;
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 126;
constexpr unsigned char kFirstBeyondAscii = 128;
}  // namespace

void Services::PresentIfChanged() {
  // The presented version starts with all bits set while the screen counts up from 0, so the first
  // call presents.
  if (screen_.Version() == presented_version_) return;
  machine_.Present(screen_);
  presented_version_ = screen_.Version();
}

KeyToken Services::ReadKey() {
  PresentIfChanged();
  return machine_.PollKey();
}

KeyToken Services::WaitForKey() {
  for (;;) {
    KeyToken key = ReadKey();
    if (!key.empty()) return key;
    // A wait may end with no key to read; the loop then simply looks again.
    machine_.WaitForInput(kNoTimeLimit);
  }
}

void Services::WaitForInput(double at_most_ticks) {
  PresentIfChanged();
  machine_.WaitForInput(at_most_ticks);
}

double Services::WaitForInputOrClockBeat(int beats_per_second) {
  PresentIfChanged();
  const LocalDateTime now = machine_.Now();
  // If the screen read 12:00:05 and it is now 12:00:06, the wait is 0 ticks and the caller can
  // redraw at once.
  const bool shows_an_old_second =
      first_shown_since_wait_ && !SameSecond(*first_shown_since_wait_, now);
  // Cleared before the wait, so that the first reading after it sets the new mark.
  first_shown_since_wait_.reset();
  const double ticks = shows_an_old_second ? 0 : TicksUntilNextBeat(now, beats_per_second);
  machine_.WaitForInput(ticks);
  return ticks;
}

LocalDateTime Services::ReadClock() {
  const LocalDateTime now = machine_.Now();
  // Only the first reading counts. A later one in a newer second would hide that an older time may
  // still be on the screen.
  if (!first_shown_since_wait_) first_shown_since_wait_ = now;
  return now;
}

namespace {

// What a line may hold: the printable characters of code page 437, those beyond ASCII included.
bool TakesIntoLine(const KeyToken& key) {
  if (!key.IsCharacter()) return false;
  const int c = key.First();
  // Control codes below 32 and code 127 are refused.
  return (c >= kFirstPrintable && c <= kLastPrintable) || c >= kFirstBeyondAscii;
}

// Shows the cursor while it lives, so the user sees where the next character goes.
class CursorShown {
 public:
  explicit CursorShown(TextScreen& screen) : screen_(screen) { screen_.ShowCursor(true); }
  ~CursorShown() { screen_.ShowCursor(false); }
  CursorShown(const CursorShown&) = delete;
  CursorShown& operator=(const CursorShown&) = delete;

 private:
  TextScreen& screen_;
};

}  // namespace

void Services::ShowLineEnd(const std::string& line, int row, int first_column, std::size_t& shown) {
  // The last column is left alone (a frame's side stands there), and the cursor needs a cell.
  const std::size_t room =
      static_cast<std::size_t>(std::max(0, kScreenColumns - first_column));
  // From column 3 the room is 77 and 76 characters show, in columns 3 to 78; the cursor takes 79
  // and column 80 stays untouched.
  const std::size_t visible = room == 0 ? 0 : room - 1;
  const std::string tail = line.size() > visible ? line.substr(line.size() - visible) : line;
  std::string text = tail;
  // After a backspace the row still holds the longer text: with 5 shown and 4 left, one blank
  // covers the last.
  if (shown > tail.size()) text.append(shown - tail.size(), ' ');
  PlaceCursor(row, first_column);
  screen_.PrintText(text, false);
  // The covering blanks moved the cursor too far, so it goes back to just behind the text.
  PlaceCursor(row, first_column + static_cast<int>(tail.size()));
  shown = tail.size();
}

std::optional<std::string> Services::ReadLine() {
  PrintText("? ");
  // Hides the cursor again on both ways out, Enter and F1.
  const CursorShown cursor(screen_);
  // Taken after the prompt, this is the fixed place from which each change redraws the line.
  const int row = CursorRow();
  const int first_column = CursorColumn();
  std::string line;
  std::size_t shown = 0;
  for (;;) {
    const KeyToken key = WaitForKey();
    if (key.IsF1()) return std::nullopt;
    if (key.IsChar(kEnter)) {
      PrintText("", true);
      return line;
    }
    if (key.IsChar(kBackspace)) {
      if (line.empty()) continue;
      line.pop_back();
    } else if (TakesIntoLine(key) && line.size() < kMaxLineInput) {
      line.push_back(static_cast<char>(key.First()));
    } else {
      // Other keys, and characters beyond the length limit, are dropped without a redraw.
      continue;
    }
    ShowLineEnd(line, row, first_column, shown);
  }
}

void Services::Tone(double frequency, double ticks) {
  PresentIfChanged();
  machine_.Tone(frequency, ClampToneTicks(ticks));
}

void Services::Delay(std::chrono::microseconds duration) {
  PresentIfChanged();
  // A negative duration counts as zero.
  machine_.Delay(std::max(duration, std::chrono::microseconds(0)));
}

void Services::Reseed(std::int64_t seed) {
  random_.Reseed(static_cast<std::int64_t>(static_cast<std::uint64_t>(seed) ^ machine_.RunSalt()));
}

std::string Services::TimeString() {
  const LocalDateTime now = ReadClock();
  char text[16];
  // The remainders bound the width of each field, so the text fits its 16 bytes.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                now.second % 100);
  return text;
}

std::string Services::DateString() {
  const LocalDateTime now = ReadClock();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100,
                now.year % 10000);
  return text;
}

Result<TextFile> Services::OpenForReading(const std::string& name) {
  Result<std::unique_ptr<ByteSource>> bytes = machine_.OpenForReading(name);
  if (!bytes) return Result<TextFile>::Failure(bytes.why_not());
  return Result<TextFile>::Ok(TextFile(std::move(bytes.value())));
}

}  // namespace veka
