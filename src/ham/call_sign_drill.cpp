#include "ham/call_sign_drill.h"

#include <string>

#include "core/keyer.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "ham/drill_frame.h"

namespace veka {

namespace {

constexpr int kAnnouncementColumn = 27;
constexpr int kFirstColumn = 18;
constexpr int kColumnStep = 10;
constexpr int kShortestSuffix = 2;
constexpr int kSuffixLengths = 2;  // 2 or 3 letters
constexpr int kDigits = 10;
constexpr int kLetters = 26;

int LetterIndex(char capital) { return capital - 'A' + 1; }

// Sends one call sign at the cursor: prefix, digit, two or three letters. False when F1 stopped it.
bool SendCallSign(App& app) {
  Services& s = app.services;
  const OneBasedList<std::string>& prefixes = app.tables.CallSignPrefixes;
  const std::string& prefix = prefixes[s.Draw(prefixes.size()) + 1];
  for (char letter : prefix) {
    if (F1Pressed(app)) return false;
    SendSymbol(app, LetterIndex(letter));
  }
  const int suffix_length = s.Draw(kSuffixLengths) + kShortestSuffix;
  SendSymbol(app, kFirstDigit + s.Draw(kDigits));
  for (int i = 0; i < suffix_length; ++i) SendSymbol(app, s.Draw(kLetters) + 1);
  s.PrintText("  ");
  // A longer gap tells where one call sign ends and the next begins.
  EndOfSymbol(app);
  EndOfSymbol(app);
  return true;
}

}  // namespace

void CallSignDrill(App& app) {
  BeginDrill(app, "25 Call Signs Will Be Sent", kAnnouncementColumn);
  for (int item = 0; item < kDrillItems; ++item) {
    app.services.PlaceCursor(GridRow(item), kFirstColumn + kColumnStep * GridColumn(item));
    if (!SendCallSign(app)) return;
    if (F1Pressed(app)) return;
  }
  FinishDrill(app);
}

}  // namespace veka
