#include "core/services.h"

#include <algorithm>
#include <cstdio>

namespace veka {

namespace {
constexpr std::size_t kMaxLineInput = 255;
constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 126;
}  // namespace

void Services::PresentIfChanged() {
  if (screen_.Version() == presented_version_) return;
  machine_.Present(screen_);
  presented_version_ = screen_.Version();
}

KeyToken Services::ReadKey() {
  PresentIfChanged();
  return machine_.PollKey();
}

std::optional<std::string> Services::ReadLine() {
  PrintText("? ");
  std::string line;
  for (;;) {
    const KeyToken key = ReadKey();
    if (key.empty() || key.IsExtended()) continue;
    if (key.IsF1()) return std::nullopt;
    const int c = key.First();
    if (c == kEnter) {
      PrintText("", true);
      return line;
    }
    if (c == kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      int row = CursorRow();
      int column = CursorColumn() - 1;
      if (column < 1) {
        column = kScreenColumns;
        row = std::max(1, row - 1);
      }
      PlaceCursor(row, column);
      screen_.PrintText(" ", false);
      PlaceCursor(row, column);
      continue;
    }
    if (c < kFirstPrintable || c > kLastPrintable || line.size() >= kMaxLineInput) continue;
    line.push_back(static_cast<char>(c));
    PrintText(key.bytes());
  }
}

void Services::Tone(double frequency, double ticks) {
  PresentIfChanged();
  machine_.Tone(frequency, ticks < 0 ? 0 : ticks);
}

void Services::Delay(std::chrono::microseconds duration) {
  PresentIfChanged();
  machine_.Delay(duration);
}

std::string Services::TimeString() {
  const LocalDateTime now = machine_.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                now.second % 100);
  return text;
}

std::string Services::DateString() {
  const LocalDateTime now = machine_.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100,
                now.year % 10000);
  return text;
}

std::optional<TextFile> Services::OpenForReading(const std::string& name, std::string& why_not) {
  std::unique_ptr<ByteSource> bytes = machine_.OpenForReading(name, why_not);
  if (bytes == nullptr) return std::nullopt;
  return TextFile(std::move(bytes));
}

}  // namespace veka
