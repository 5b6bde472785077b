/*
 * Runs the program's machine interface on a web page. The waits for input share one pattern: Pump
 * takes what the page has queued, the keyboard buffer or the shift bits are tested, and only then
 * does the program suspend in a page wait before looking again. Key records become tokens on their
 * way into the buffer, which also keeps the Insert bit, so a shift reading pumps first. Those
 * waits are given in ticks and cross to the page as milliseconds.
 */
#include "platform/web/web_machine.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

#include "core/cp437.h"
#include "core/memory_bytes.h"
#include "platform/sound/tone_timing.h"
#include "platform/web/page_keys.h"

namespace veka {

namespace {

constexpr double kMillisecondsPerSecond = 1000;
constexpr int kRecordsPerTake = 64;

constexpr char kNoName[] = "no file name was given";
constexpr char kNoSuchFile[] =
    "there is no file of that name among those given to this page: pick or drop the file beside "
    "the screen first";
constexpr char kFolder[] = "that is a folder, not a file";
constexpr char kUnreadable[] = "it cannot be opened: the browser could not read that file";

double MillisecondsOfTicks(double ticks) { return ticks / kTicksPerSecond * kMillisecondsPerSecond; }

}  // namespace

// The salt is drawn once, so RunSalt gives the same value for the life of the machine. The look
// must reach the page before the first Present.
WebMachine::WebMachine() : salt_(page::RandomBits()) { page::SetLook(); }

void WebMachine::Present(const TextScreen& screen) {
  std::size_t at = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      video_[at++] = cell.ch;
      // The foreground fills the low four bits and the background the three above them: foreground
      // 14 on background 1 gives 0x1E. The masks keep a larger colour number from spilling into
      // its neighbour's bits.
      video_[at++] = static_cast<std::uint8_t>((cell.fg & 0x0F) | ((cell.bg & 0x07) << 4));
    }
  }
  page::Present(video_.data(), screen.Border(), screen.CursorRow(), screen.CursorColumn(),
                screen.CursorShown());
}

void WebMachine::Pump(bool waiting_for_keys) {
  std::array<page::KeyRecord, kRecordsPerTake> records;
  // Bounds the loop when keys come in as fast as they are taken, as a long paste might; records
  // not taken by then wait for the next Pump.
  const double give_up = emscripten_get_now() + static_cast<double>(kMostReadingPerLook.count());
  for (;;) {
    const int taken = page::TakeKeys(records.data(), kRecordsPerTake);
    for (int i = 0; i < taken; ++i) {
      const page::KeyRecord& record = records[static_cast<std::size_t>(i)];
      keyboard_.Push(TokenOfPageKey(record), ArrivalOf(record.pasted != 0, waiting_for_keys));
    }
    // A take that is not full means the page had no more. Exactly 64 records may have left some
    // behind, so the loop asks again.
    if (taken < kRecordsPerTake || emscripten_get_now() >= give_up) return;
  }
}

KeyToken WebMachine::PollKey() {
  Pump(false);
  return keyboard_.Pop();
}

void WebMachine::WaitForInput(double at_most_ticks) {
  Pump(true);
  if (!keyboard_.empty()) return;
  // Not positive (NaN too) is no time at all.
  const double ticks = at_most_ticks > 0 ? at_most_ticks : 0;
  // Without a limit, give_up is never looked at and the page is given -1, its sign for no time
  // limit.
  const bool limited = !WaitsOnlyForAKey(ticks);
  const double give_up = emscripten_get_now() + MillisecondsOfTicks(ticks);
  for (;;) {
    const double now = emscripten_get_now();
    if (limited && now >= give_up) return;
    // The page settles this wait at its next key record or at the time given, never before.
    page::WaitForKey(limited ? give_up - now : -1);
    // A record can wake the page's wait and still leave no key in the buffer, for instance a
    // character the PC lacks. The loop then waits again, for the remaining time only.
    Pump(true);
    if (!keyboard_.empty()) return;
  }
}

void WebMachine::Tone(double frequency, double ticks) {
  const std::int64_t units = UnitsOfTicks(ticks);
  // A duration that comes to zero units is a request for silence now, since the page's tone call
  // needs at least one unit.
  if (units == 0) {
    page::CutTone();
  } else {
    page::Tone(frequency, static_cast<double>(units));
  }
  // The program may have been suspended in the tone call; keys typed meanwhile are taken here as
  // ones it was not waiting for.
  Pump(false);
}

void WebMachine::Delay(std::chrono::microseconds duration) {
  // Microseconds divided by 1000 are milliseconds: 2500 becomes 2.5.
  page::Sleep(static_cast<double>(duration.count()) / kMillisecondsPerSecond);
}

LocalDateTime WebMachine::Now() {
  int fields[page::kLocalTimeFields] = {};
  page::LocalTime(fields);
  return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

Result<std::unique_ptr<ByteSource>> WebMachine::OpenForReading(const std::string& name) {
  using Opened = Result<std::unique_ptr<ByteSource>>;
  if (name.empty()) return Opened::Failure(kNoName);
  // Names are typed in code page 437; the page knows its files by their names in Unicode.
  const std::string utf8_name = Cp437ToUtf8(name);
  const double size = page::FileSize(utf8_name);
  if (size == page::kNoSuchFile) return Opened::Failure(kNoSuchFile);
  if (size == page::kFolder) return Opened::Failure(kFolder);
  // Written as a negation so that NaN fails too, along with any other negative size, before the
  // cast to an unsigned size.
  if (!(size >= 0)) return Opened::Failure(kUnreadable);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!bytes.empty()) page::CopyFile(utf8_name, reinterpret_cast<std::uint8_t*>(bytes.data()));
  return Opened::Ok(std::make_unique<MemoryBytes>(std::move(bytes)));
}

std::uint16_t WebMachine::ShiftBits() const {
  return static_cast<std::uint16_t>(page::ShiftBits() | keyboard_.InsertBit());
}

std::uint16_t WebMachine::ShiftState() {
  // An Insert key the page has seen switches the bit before it is told.
  Pump(false);
  return ShiftBits();
}

double WebMachine::WaitForShiftChange(std::uint16_t from, double at_most_ticks) {
  const double start = emscripten_get_now();
  const double ticks = at_most_ticks > 0 ? at_most_ticks : 0;
  const double give_up = start + MillisecondsOfTicks(ticks);
  // A change or a key already there is no wait at all.
  for (double now = start;; now = emscripten_get_now()) {
    Pump(true);
    if (ShiftBits() != from || !keyboard_.empty() || now >= give_up) {
      // Gives the time actually waited, in ticks, which is less than at_most_ticks when a change
      // or a key ended the wait early.
      return (now - start) / kMillisecondsPerSecond * kTicksPerSecond;
    }
    // The Insert bit changes only with a key, which settles the page's wait anyway.
    page::WaitForShiftChange(static_cast<std::uint16_t>(from & ~kInsertBit), give_up - now);
  }
}

}  // namespace veka
