#pragma once

#include <cstdint>
#include <string>

// The few calls between the program and its page (veka_page.js). Everything the page does lives
// in its own JavaScript; these only hand values across. Calls marked "waits" suspend the program
// and give the browser its turn until their promise settles; the others return at once.
namespace veka::page {

// The PC's video memory: a character byte and an attribute byte (foreground in the low four bits,
// background above) for each of the 80x25 cells, row by row.
inline constexpr int kVideoBytes = 80 * 25 * 2;

// Tells the page the colours of the PC's palette and the character each code page 437 byte shows;
// once, before the first Present.
void SetLook();

void Present(const std::uint8_t* video, int border, int cursor_row, int cursor_column,
             bool cursor_shown);

// One key event as the page saw it, in the page's own terms; page_keys.h turns it into a token.
struct KeyRecord {
  std::int32_t kind = 0;
  std::int32_t value = 0;
  std::int32_t modifiers = 0;
  std::int32_t pasted = 0;
};
// Takes up to `capacity` waiting records, oldest first; gives how many it took.
int TakeKeys(KeyRecord* records, int capacity);
// Waits until the page has a key record or `milliseconds` have passed (negative: no limit).
void WaitForKey(double milliseconds);
// The same, and also until the page's shift bits (ShiftBits) are other than `from`.
void WaitForShiftChange(std::uint16_t from, double milliseconds);
// Waits for the time given.
void Sleep(double milliseconds);

// Waits until the tone before has ended and this one sounds (`units` of 1/32 tick, at least 1).
void Tone(double frequency, double units);
// Ends the sounding tone and drops a waiting one; returns at once.
void CutTone();

// The PC shift-state bits of the modifier and lock keys held now.
std::uint16_t ShiftBits();

// Year, month, day, hour, minute, second and microsecond (to the millisecond) of the browser's
// local clock.
inline constexpr int kLocalTimeFields = 7;
void LocalTime(int fields[kLocalTimeFields]);

// A file the user gave the page, by its name in UTF-8: its size, or one of these.
inline constexpr int kNoSuchFile = -1;
inline constexpr int kFolder = -2;
inline constexpr int kUnreadable = -3;
double FileSize(const std::string& name);
// Copies the file's bytes to `into`, which holds FileSize bytes.
void CopyFile(const std::string& name, std::uint8_t* into);

// 64 bits from the browser's cryptographic random source.
std::uint64_t RandomBits();

}  // namespace veka::page
