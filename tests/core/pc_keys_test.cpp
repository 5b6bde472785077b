/*
 * Tests the tokens that function, cursor and typed keys turn into. The first test runs a table of
 * keys with modifiers through the two mapping functions and compares whole tokens. The second
 * covers the overlap between typed characters and function keys, where the bytes alone cannot tell
 * which key was meant.
 */
#include "core/pc_keys.h"

#include <gtest/gtest.h>

namespace veka {
namespace {

// The codes run in blocks. Shift, Ctrl and Alt with F1 to F10 start at 84, 94 and 104, so Ctrl+F10
// is 94 + 9 = 103. F11 and F12 sit apart from 133 on, two codes to a modifier, so Alt+F11 is 133 +
// 3 * 2 = 139. F13 gives the empty token, and Shift leaves a cursor key's code as it is.
TEST(PcKeys, ModifiedFunctionAndCursorKeysGiveThePcsTokens) {
  struct Case {
    const char* key;
    KeyToken token;
    KeyToken expected;
  };
  const auto extended = [](int scan) { return KeyToken::Extended(static_cast<unsigned char>(scan)); };
  const Case cases[] = {
      {"F1", PcFunctionKey(1, KeyModifier::kNone), KeyToken::FunctionKey(1)},
      {"F10", PcFunctionKey(10, KeyModifier::kNone), KeyToken::FunctionKey(10)},
      {"F11", PcFunctionKey(11, KeyModifier::kNone), extended(133)},
      {"F12", PcFunctionKey(12, KeyModifier::kNone), extended(134)},
      {"Shift+F1", PcFunctionKey(1, KeyModifier::kShift), extended(84)},
      {"Shift+F10", PcFunctionKey(10, KeyModifier::kShift), extended(93)},
      {"Ctrl+F1", PcFunctionKey(1, KeyModifier::kCtrl), extended(94)},
      {"Ctrl+F10", PcFunctionKey(10, KeyModifier::kCtrl), extended(103)},
      {"Alt+F1", PcFunctionKey(1, KeyModifier::kAlt), extended(104)},
      {"Alt+F10", PcFunctionKey(10, KeyModifier::kAlt), extended(113)},
      {"Shift+F12", PcFunctionKey(12, KeyModifier::kShift), extended(136)},
      {"Alt+F11", PcFunctionKey(11, KeyModifier::kAlt), extended(139)},
      {"F13", PcFunctionKey(13, KeyModifier::kNone), KeyToken()},
      {"Ctrl+Left", PcCursorKey(kLeftArrow, KeyModifier::kCtrl), extended(115)},
      {"Ctrl+Right", PcCursorKey(kRightArrow, KeyModifier::kCtrl), extended(116)},
      {"Ctrl+Up", PcCursorKey(kUpArrow, KeyModifier::kCtrl), extended(141)},
      {"Ctrl+Down", PcCursorKey(kDownArrow, KeyModifier::kCtrl), extended(145)},
      {"Shift+Up", PcCursorKey(kUpArrow, KeyModifier::kShift), extended(kUpArrow)},
      {"Shift+Left", PcCursorKey(kLeftArrow, KeyModifier::kShift), extended(kLeftArrow)},
      {"Alt+Down", PcCursorKey(kDownArrow, KeyModifier::kAlt), extended(160)},
      {"Ctrl+Home", PcCursorKey(kHomeKey, KeyModifier::kCtrl), extended(119)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.token, c.expected) << c.key;
}

// à is 133 in code page 437, the code of F1: only the function key may act as one.
TEST(PcKeys, ATypedCharacterOnTheCodeOfAFunctionKeyIsNoFunctionKey) {
  for (int n = 1; n <= 10; ++n) {
    const KeyToken typed = KeyToken::Char(static_cast<unsigned char>(kF1 + n - 1));
    const KeyToken key = KeyToken::FunctionKey(n);
    // Equal bytes are the point of the test: the tokens must still compare unequal, so code that
    // looks only at the bytes would take a typed letter for a function key.
    EXPECT_EQ(typed.bytes(), key.bytes());
    EXPECT_EQ(typed.FunctionKeyNumber(), 0);
    EXPECT_EQ(key.FunctionKeyNumber(), n);
    EXPECT_TRUE(typed.IsCharacter());
    EXPECT_FALSE(key.IsCharacter());
    EXPECT_NE(typed, key);
  }
  EXPECT_FALSE(KeyToken::Char(kF1).IsF1());
}

}  // namespace
}  // namespace veka
