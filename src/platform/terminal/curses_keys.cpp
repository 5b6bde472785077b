/*
 * Translates keys decoded by curses into PC key tokens by two routes. Codes that curses defines
 * itself are matched by number, with function keys worked out arithmetically. Codes above KEY_MAX
 * have no fixed meaning, so their names are parsed into a cursor key and its modifiers. Whatever
 * neither route recognises becomes an empty token.
 */
#include "platform/terminal/curses_keys.h"

#include <array>

#define NCURSES_NOMACROS
#include <curses.h>

#include "core/pc_keys.h"

namespace veka {

namespace {

constexpr int kFunctionKeys = 12;
// The groups of twelve after F1..F12, in the order terminfo numbers them.
constexpr std::array<KeyModifier, 5> kFunctionKeyGroups = {KeyModifier::kShift, KeyModifier::kCtrl,
                                                          KeyModifier::kCtrl, KeyModifier::kAlt,
                                                          KeyModifier::kAlt};
// Shift+Tab on the PC: 0 and scan code 15.
constexpr unsigned char kBackTabScanCode = 15;

// The modifier field of xterm-like key names is 1 plus these bits.
constexpr int kNameShift = 1;
constexpr int kNameAlt = 2;
constexpr int kNameCtrl = 4;

// KEY_F(30) gives n = 30, group 29 / 12 = 2 and key 29 % 12 + 1 = 6, so Ctrl+F6. The caller must
// keep KEY_F0 out: n = 0 would pass the group check, as -1 / 12 truncates to 0, and ask for
// function key 0.
KeyToken FunctionKeyOfCode(int key_code) {
  const int n = key_code - KEY_F0;
  const int group = (n - 1) / kFunctionKeys;
  if (group < 0 || group > static_cast<int>(kFunctionKeyGroups.size())) return {};
  const int key = (n - 1) % kFunctionKeys + 1;
  return PcFunctionKey(key, group == 0 ? KeyModifier::kNone
                                       : kFunctionKeyGroups[static_cast<std::size_t>(group - 1)]);
}

}  // namespace

KeyToken TokenForCursesKey(int key_code) {
  if (key_code > KEY_F0 && key_code <= KEY_F(63)) return FunctionKeyOfCode(key_code);
  switch (key_code) {
    case KEY_UP:
    // Curses reports Shift with Up or Down as these scroll codes; the Shift is dropped, as for the
    // other shifted keys below.
    case KEY_SR: return KeyToken::Extended(kUpArrow);
    case KEY_DOWN:
    case KEY_SF: return KeyToken::Extended(kDownArrow);
    case KEY_LEFT:
    case KEY_SLEFT: return KeyToken::Extended(kLeftArrow);
    case KEY_RIGHT:
    case KEY_SRIGHT: return KeyToken::Extended(kRightArrow);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1: return KeyToken::Extended(kHomeKey);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1: return KeyToken::Extended(kEndKey);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3: return KeyToken::Extended(kPageUpKey);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3: return KeyToken::Extended(kPageDownKey);
    case KEY_IC:
    case KEY_SIC: return KeyToken::Extended(kInsertKey);
    case KEY_DC:
    case KEY_SDC: return KeyToken::Extended(kDeleteKey);
    case KEY_BTAB: return KeyToken::Extended(kBackTabScanCode);
    case KEY_BACKSPACE: return KeyToken::Char(kBackspace);
    case KEY_ENTER: return KeyToken::Char(kEnter);
    default: break;
  }
  // Codes in curses' own range that matched no case, such as KEY_RESIZE, end here without a name
  // lookup.
  if (key_code <= KEY_MAX) return {};
  const char* name = keyname(key_code);
  return name == nullptr ? KeyToken() : TokenForCursesKeyName(name);
}

// For "kLFT6" the digit gives bits 5, which is Shift plus Ctrl, and "kLFT" selects the left arrow;
// StrongestModifier then reduces the pair to one modifier.
KeyToken TokenForCursesKeyName(std::string_view name) {
  struct Named {
    std::string_view capability;
    unsigned char scan_code;
  };
  static constexpr std::array<Named, 10> kNames = {{
      {"kUP", kUpArrow},     {"kDN", kDownArrow},     {"kLFT", kLeftArrow}, {"kRIT", kRightArrow},
      {"kHOM", kHomeKey},    {"kEND", kEndKey},       {"kPRV", kPageUpKey}, {"kNXT", kPageDownKey},
      {"kIC", kInsertKey},   {"kDC", kDeleteKey},
  }};
  if (name.size() < 2) return {};
  const char digit = name.back();
  // A name without a digit fails here, and a two-digit suffix fails here or in the lookup, where
  // "kUP12" leaves "kUP1".
  if (digit < '2' || digit > '8') return {};
  const std::string_view capability = name.substr(0, name.size() - 1);
  const int bits = digit - '1';
  const KeyModifier modifier =
      StrongestModifier((bits & kNameShift) != 0, (bits & kNameCtrl) != 0, (bits & kNameAlt) != 0);
  for (const Named& named : kNames) {
    if (named.capability == capability) return PcCursorKey(named.scan_code, modifier);
  }
  return {};
}

}  // namespace veka
