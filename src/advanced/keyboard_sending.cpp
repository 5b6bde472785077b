#include "advanced/keyboard_sending.h"

#include "core/frame.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"

namespace veka {

namespace {
// Only the digits, the four marks and ERROR can match a key, and ERROR's name never does.
constexpr int kLastKeySymbol = kErrorSymbol;
}  // namespace

int SymbolOfKey(const KeyToken& key) {
  const int c = key.First();
  if (key.size() != 1) return 0;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  const int index = SymbolIndexOfName(key.bytes());
  if (index < kFirstDigit || index > kLastKeySymbol) return 0;
  return index;
}

void KeyboardSending(App& app) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(10, 10, "You May Begin To Enter The Characters That You Wish To Hear");
  s.PrintAt(15, 22, "Hit The F1 Key To Return To The Menu");
  KeyToken key = ReadNonEmptyKey(app);
  // The echo of what is sent starts in the top corner of an empty screen.
  s.ClearScreen();
  while (!key.IsF1()) {
    if (const int symbol = SymbolOfKey(key); symbol != 0) SendSymbol(app, symbol);
    key = ReadNonEmptyKey(app);
  }
}

}  // namespace veka
