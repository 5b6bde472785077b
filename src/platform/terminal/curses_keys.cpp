#include "platform/terminal/curses_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace veka {

namespace {
constexpr int kFunctionKeys = 10;
// Shift+Tab on the PC: 0 and scan code 15.
constexpr unsigned char kBackTabScanCode = 15;
}  // namespace

KeyToken TokenForCursesKey(int key_code) {
  for (int n = 1; n <= kFunctionKeys; ++n) {
    if (key_code == KEY_F(n)) return KeyToken::FunctionKey(n);
  }
  switch (key_code) {
    case KEY_UP: return KeyToken::Extended(kUpArrow);
    case KEY_DOWN: return KeyToken::Extended(kDownArrow);
    case KEY_LEFT: return KeyToken::Extended(kLeftArrow);
    case KEY_RIGHT: return KeyToken::Extended(kRightArrow);
    case KEY_HOME:
    case KEY_A1: return KeyToken::Extended(kHomeKey);
    case KEY_END:
    case KEY_C1: return KeyToken::Extended(kEndKey);
    case KEY_PPAGE:
    case KEY_A3: return KeyToken::Extended(kPageUpKey);
    case KEY_NPAGE:
    case KEY_C3: return KeyToken::Extended(kPageDownKey);
    case KEY_IC: return KeyToken::Extended(kInsertKey);
    case KEY_DC: return KeyToken::Extended(kDeleteKey);
    case KEY_BTAB: return KeyToken::Extended(kBackTabScanCode);
    case KEY_BACKSPACE: return KeyToken::Char(kBackspace);
    case KEY_ENTER: return KeyToken::Char(kEnter);
    default: return {};
  }
}

}  // namespace veka
