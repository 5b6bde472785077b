/*
 * Turns a station's text into symbols for the keyer, one character at a time, with a look at the
 * keyboard before each character it sends. F1, F5 or F6 ends the sending from inside the loops by
 * an exception that carries the key up to the receiver. Plain text may contain a sent mistake,
 * while call signs go out without one.
 */
#include "receiver/text_sending.h"

#include "core/keyer.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "receiver/receiver_keys.h"

namespace veka {

namespace {

constexpr int kErrorChances = 1000;
constexpr int kLetters = 26;
constexpr int kFirstNamedSymbol = 37;
constexpr int kDigitToSymbol = 21;
constexpr int kLetterToSymbol = 64;

// Now and then a hand slips: a wrong letter, the error sign, and the station goes on.
void MaybeSendError(App& app, int symbol) {
  if (symbol < 1 || symbol > kLastLetter) return;
  // Only a draw of 0 lets the slip through, and a wrong letter equal to the right one cancels it.
  // For C (3) and a second draw of 7, H, blank, error sign and blank go out before the caller
  // sends C.
  if (app.services.Draw(kErrorChances) + 1 != 1) return;
  const int wrong = app.services.Draw(kLetters) + 1;
  if (wrong == symbol) return;
  SendSymbol(app, wrong);
  SendSymbol(app, kBlankSymbol);
  SendSymbol(app, kErrorSymbol);
  SendSymbol(app, kBlankSymbol);
}

// One repetition of an exchange part: a character without a symbol goes out as a blank.
void SendExchangePart(App& app, std::string_view text) {
  for (char c : text) {
    int symbol = StationSymbolOf(c);
    if (symbol == 0) symbol = kBlankSymbol;
    KeyCheck(app);
    SendSymbol(app, symbol);
  }
  SendSymbol(app, kBlankSymbol);
  EndOfSymbol(app);
}

}  // namespace

int StationSymbolOf(char c) {
  if (c == ' ') return kBlankSymbol;
  // 'A' is 65, so A to Z give 1 to 26; '0' is 48, so 0 to 9 give 27 to 36, just below the first
  // named symbol.
  if (c >= 'A' && c <= 'Z') return c - kLetterToSymbol;
  if (c >= '0' && c <= '9') return c - kDigitToSymbol;
  for (int i = kFirstNamedSymbol; i <= kSymbolCount; ++i) {
    if (SymbolName(i) == std::string_view(&c, 1)) return i;
  }
  return 0;
}

void KeyCheck(App& app) {
  KeyToken key = app.services.ReadKey();
  switch (key.FunctionKeyNumber()) {
    case kPullThePlugKey:
    case kTuneKey:
    case kScanKey:
      throw ReceptionAbandoned(std::move(key));
    default:
      break;
  }
}

void SendText(App& app, std::string_view text, int count) {
  // Without this return an empty text would send one blank per repetition.
  if (text.empty()) return;
  for (int repetition = 0; repetition < count; ++repetition) {
    int last_symbol = 0;
    for (char c : text) {
      last_symbol = StationSymbolOf(c);
      if (last_symbol == 0) continue;
      KeyCheck(app);
      MaybeSendError(app, last_symbol);
      SendSymbol(app, last_symbol);
    }
    if (last_symbol != kBlankSymbol) SendSymbol(app, kBlankSymbol);
  }
}

void SendCallExchange(App& app, std::string_view called, std::string_view own, int count) {
  for (int repetition = 0; repetition < count; ++repetition) SendExchangePart(app, called);
  SendSymbol(app, kSymbolD);
  SendSymbol(app, kSymbolE);
  SendSymbol(app, kBlankSymbol);
  for (int repetition = 0; repetition < count; ++repetition) SendExchangePart(app, own);
}

}  // namespace veka
