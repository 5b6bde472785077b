// Writes veka_rules.js, the program's rules as the page's scripts need them: the tick and its
// unit arithmetic, the silence tone, the PC codes of the keys the page reports, the Escape-digit window and how
// many keys the keyboard buffer keeps. Built with the web edition and run at build time, so the
// page never restates a number that src/core holds.
#include <cstdint>
#include <cstdio>

#include "core/keyboard_buffer.h"
#include "core/key_token.h"
#include "core/machine.h"
#include "core/pc_keys.h"
#include "core/tone_rules.h"
#include "platform/sound/tone_timing.h"
#include "platform/web/page_keys.h"

namespace {

struct Named {
  const char* name;
  long long value;
};

// The browser's names of the cursor and editing keys (KeyboardEvent.key) and their scan codes.
constexpr Named kCursorKeys[] = {
    {"ArrowUp", veka::kUpArrow},   {"ArrowLeft", veka::kLeftArrow}, {"ArrowRight", veka::kRightArrow},
    {"ArrowDown", veka::kDownArrow}, {"Home", veka::kHomeKey},      {"PageUp", veka::kPageUpKey},
    {"End", veka::kEndKey},        {"PageDown", veka::kPageDownKey}, {"Insert", veka::kInsertKey},
    {"Delete", veka::kDeleteKey},
};

// The PC shift-state bits of the modifier keys, by KeyboardEvent.code.
constexpr Named kModifierBits[] = {
    {"ShiftRight", veka::kRightShiftBit}, {"ShiftLeft", veka::kLeftShiftBit},
    {"ControlLeft", veka::kCtrlBit},      {"ControlRight", veka::kCtrlBit},
    {"AltLeft", veka::kAltBit},           {"AltRight", veka::kAltBit},
};

constexpr Named kLockBits[] = {
    {"ScrollLock", veka::kScrollLockBit}, {"NumLock", veka::kNumLockBit}, {"CapsLock", veka::kCapsLockBit}};

constexpr Named kConstants[] = {
    {"kTickSecondsNumerator", veka::kTickSecondsNumerator},
    {"kTickSecondsDenominator", veka::kTickSecondsDenominator},
    {"kUnitsPerTick", veka::kUnitsPerTick},
    {"kUnitTimeNumerator", veka::kUnitTimeNumerator},
    {"kUnitTimeDenominator", veka::kUnitTimeDenominator},
    {"kSilence", static_cast<long long>(veka::kSilence)},
    {"kEnter", veka::kEnter},
    {"kBackspace", veka::kBackspace},
    {"kTab", veka::kTab},
    {"kEscape", veka::kEscape},
    {"kBackTabScanCode", veka::kBackTabKey},
    {"kEscapeDigitWindowMs", veka::kEscapeDigitWindow.count()},
    {"kKeptKeys", static_cast<long long>(veka::KeyboardBuffer::kKeptCapacity)},
    {"kTypedKeys", static_cast<long long>(veka::KeyboardBuffer::kTypedCapacity)},
    // The record the page hands the web machine (page_keys.h).
    {"kRecordCharacter", veka::kPageCharacter},
    {"kRecordFunctionKey", veka::kPageFunctionKey},
    {"kRecordCursorKey", veka::kPageCursorKey},
    {"kRecordShift", veka::kPageShift},
    {"kRecordCtrl", veka::kPageCtrl},
    {"kRecordAlt", veka::kPageAlt},
};

template <std::size_t N>
void PrintTable(const char* name, const Named (&entries)[N]) {
  std::printf("export const %s = Object.freeze({\n", name);
  for (const Named& entry : entries) std::printf("  %s: %lld,\n", entry.name, entry.value);
  std::printf("});\n");
}

}  // namespace

int main() {
  std::printf("// Made at build time from src/core (page_rules.cpp): the program's rules for the page.\n");
  for (const Named& constant : kConstants) std::printf("export const %s = %lld;\n", constant.name, constant.value);
  PrintTable("kCursorScanCodes", kCursorKeys);
  PrintTable("kModifierBits", kModifierBits);
  PrintTable("kLockBits", kLockBits);
  return 0;
}
