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

TEST(CursesKeys, KeysThePcDidNotHaveGiveNothing) {
  for (int code : {KEY_F(11), KEY_F(12), KEY_F(13), KEY_RESIZE, KEY_MOUSE, KEY_B2, KEY_SLEFT}) {
    EXPECT_TRUE(TokenForCursesKey(code).empty()) << code;
  }
}

}  // namespace
}  // namespace veka
