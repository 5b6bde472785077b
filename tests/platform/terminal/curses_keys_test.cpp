/*
 * Checks how curses input becomes a KeyToken, by numeric code through TokenForCursesKey and by
 * extended name through TokenForCursesKeyName. The tables compare whole tokens, so a right scan
 * code in the wrong kind of token still fails. Input without a PC counterpart must give an empty
 * token. NCURSES_NOMACROS has to come before curses.h, or its macros would rewrite ordinary C++
 * names.
 */
#include "platform/terminal/curses_keys.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

namespace veka {
namespace {

TEST(CursesKeys, KeysTheLibraryKnowsBecomePcTokens) {
  struct Case {
    int code;
    KeyToken token;
  };
  const Case cases[] = {
      {KEY_F(1), KeyToken::FunctionKey(1)},
      {KEY_F(10), KeyToken::FunctionKey(10)},
      {KEY_UP, KeyToken::Extended(kUpArrow)},
      {KEY_DOWN, KeyToken::Extended(kDownArrow)},
      {KEY_LEFT, KeyToken::Extended(kLeftArrow)},
      {KEY_RIGHT, KeyToken::Extended(kRightArrow)},
      {KEY_HOME, KeyToken::Extended(kHomeKey)},
      {KEY_END, KeyToken::Extended(kEndKey)},
      {KEY_PPAGE, KeyToken::Extended(kPageUpKey)},
      {KEY_NPAGE, KeyToken::Extended(kPageDownKey)},
      {KEY_IC, KeyToken::Extended(kInsertKey)},
      {KEY_DC, KeyToken::Extended(kDeleteKey)},
      {KEY_BACKSPACE, KeyToken::Char(kBackspace)},
      {KEY_ENTER, KeyToken::Char(kEnter)},
      {KEY_A1, KeyToken::Extended(kHomeKey)},  // keypad 7 with Num Lock off
      {KEY_C3, KeyToken::Extended(kPageDownKey)},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenForCursesKey(c.code), c.token) << c.code;
}

// Curses numbers function keys in blocks of twelve: plain, Shift, Ctrl, Ctrl+Shift, Alt. KEY_F(58)
// is 48 + 10, so Alt+F10, and its code is 104 + 9 = 113. F11 and F12 lie outside those runs of
// ten, which is why Shift+F12 is 136.
TEST(CursesKeys, ModifiedKeysGiveThePcsExtendedCodes) {
  struct Case {
    int code;
    KeyToken token;
  };
  const Case cases[] = {
      {KEY_F(11), KeyToken::Extended(133)},  {KEY_F(12), KeyToken::Extended(134)},
      {KEY_F(13), KeyToken::Extended(84)},   // Shift+F1
      {KEY_F(22), KeyToken::Extended(93)},   // Shift+F10
      {KEY_F(24), KeyToken::Extended(136)},  // Shift+F12
      {KEY_F(25), KeyToken::Extended(94)},   // Ctrl+F1
      {KEY_F(37), KeyToken::Extended(94)},   // Ctrl+Shift+F1 counts as Ctrl
      {KEY_F(49), KeyToken::Extended(104)},  // Alt+F1
      {KEY_F(58), KeyToken::Extended(113)},  // Alt+F10
      {KEY_SLEFT, KeyToken::Extended(kLeftArrow)},
      {KEY_SR, KeyToken::Extended(kUpArrow)},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenForCursesKey(c.code), c.token) << c.code;
}

// The closing digit is 1 plus Shift 1, Alt 2 and Ctrl 4, so 5 is Ctrl and 7 is Ctrl+Alt. A name
// without a digit, or with 9, gives nothing.
TEST(CursesKeys, ExtendedKeyNamesGiveTheirModifiedKeys) {
  struct Case {
    const char* name;
    KeyToken token;
  };
  const Case cases[] = {
      {"kLFT5", KeyToken::Extended(115)}, {"kRIT5", KeyToken::Extended(116)},
      {"kUP5", KeyToken::Extended(141)},  {"kDN5", KeyToken::Extended(145)},
      {"kUP3", KeyToken::Extended(152)},  {"kLFT2", KeyToken::Extended(kLeftArrow)},
      {"kHOM5", KeyToken::Extended(119)}, {"kDN7", KeyToken::Extended(160)},  // Ctrl+Alt: Alt
      {"kUP", KeyToken()},                {"kxIN", KeyToken()},
      {"kLFT9", KeyToken()},              {"", KeyToken()},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenForCursesKeyName(c.name), c.token) << c.name;
}

// KEY_F(64) is one past the last function key curses reserves.
TEST(CursesKeys, CodesThatAreNoPcKeysGiveNothing) {
  for (int code : {KEY_RESIZE, KEY_MOUSE, KEY_B2, KEY_F(64)}) {
    EXPECT_TRUE(TokenForCursesKey(code).empty()) << code;
  }
}

}  // namespace
}  // namespace veka
