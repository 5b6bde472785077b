/*
 * Turns a key and its one modifier into the token a PC would have given. Function keys are
 * computed by offset from the F1 code of their modifier, while cursor and editing keys are looked
 * up in a table because their codes follow no regular step. Neither function keeps state.
 */
#include "core/pc_keys.h"

#include <array>

namespace veka {

namespace {

constexpr int kPlainFunctionKeys = 10;
constexpr int kFunctionKeys = 12;

// The scan codes of F1 with Shift, Ctrl and Alt; F2..F10 follow each in order.
constexpr unsigned char kShiftF1 = 84;
constexpr unsigned char kCtrlF1 = 94;
constexpr unsigned char kAltF1 = 104;
// F11 and F12 came later and got codes of their own, in pairs: plain, Shift, Ctrl, Alt.
constexpr std::array<unsigned char, 4> kF11ByModifier = {133, 135, 137, 139};

struct CursorCodes {
  unsigned char key;
  unsigned char with_ctrl;
  unsigned char with_alt;
};

// Each row is the plain key, then its code with Ctrl, then with Alt.
constexpr std::array<CursorCodes, 10> kCursorCodes = {{
    {kUpArrow, 141, 152},
    {kDownArrow, 145, 160},
    {kLeftArrow, 115, 155},
    {kRightArrow, 116, 157},
    {kHomeKey, 119, 151},
    {kEndKey, 117, 159},
    {kPageUpKey, 132, 153},
    {kPageDownKey, 118, 161},
    {kInsertKey, 146, 162},
    {kDeleteKey, 147, 163},
}};

int ModifierIndex(KeyModifier modifier) {
  switch (modifier) {
    case KeyModifier::kNone: return 0;
    case KeyModifier::kShift: return 1;
    case KeyModifier::kCtrl: return 2;
    case KeyModifier::kAlt: return 3;
  }
  return 0;
}

}  // namespace

KeyToken PcFunctionKey(int n, KeyModifier modifier) {
  if (n < 1 || n > kFunctionKeys) return {};
  if (n > kPlainFunctionKeys) {
    const unsigned char f11 = kF11ByModifier[static_cast<std::size_t>(ModifierIndex(modifier))];
    // F12 is one above F11: Shift+F12 gives 135 + 1 = 136. As the second byte after a 0, these
    // codes can't be taken for the one-byte F1..F10.
    return KeyToken::Extended(static_cast<unsigned char>(f11 + (n - 11)));
  }
  const int offset = n - 1;
  switch (modifier) {
    case KeyModifier::kNone: return KeyToken::FunctionKey(n);
    // The three ranges of ten adjoin without overlap: Shift+F10 is 84 + 9 = 93, and Ctrl+F1 is 94.
    case KeyModifier::kShift: return KeyToken::Extended(static_cast<unsigned char>(kShiftF1 + offset));
    case KeyModifier::kCtrl: return KeyToken::Extended(static_cast<unsigned char>(kCtrlF1 + offset));
    case KeyModifier::kAlt: return KeyToken::Extended(static_cast<unsigned char>(kAltF1 + offset));
  }
  return {};
}

KeyToken PcCursorKey(unsigned char scan_code, KeyModifier modifier) {
  if (modifier == KeyModifier::kCtrl || modifier == KeyModifier::kAlt) {
    for (const CursorCodes& codes : kCursorCodes) {
      if (codes.key != scan_code) continue;
      return KeyToken::Extended(modifier == KeyModifier::kCtrl ? codes.with_ctrl : codes.with_alt);
    }
  }
  // Reached with no modifier or Shift, and also with Ctrl or Alt when the table has no row for the
  // key.
  return KeyToken::Extended(scan_code);
}

}  // namespace veka
