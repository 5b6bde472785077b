#include "ham/ham_term_drill.h"

#include <string>
#include <string_view>

#include "core/keyer.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "ham/drill_frame.h"

namespace veka {

namespace {

constexpr int kAnnouncementColumn = 28;
constexpr int kFirstColumn = 6;
constexpr int kColumnStep = 15;

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// Sends a term at the cursor. Letters go straight out; a digit or a blank is looked up among the
// symbols' names and gives F1 one more chance first. False when F1 stopped it.
bool SendTerm(App& app, const std::string& term) {
  for (char c : term) {
    if (IsCapital(c)) {
      SendSymbol(app, c - 'A' + 1);
      continue;
    }
    const int index = SymbolIndexOfName(std::string_view(&c, 1));
    if (index == 0) continue;
    if (F1Pressed(app)) return false;
    SendSymbol(app, index);
  }
  return true;
}

}  // namespace

void HamTermDrill(App& app) {
  Services& s = app.services;
  const OneBasedList<std::string>& terms = app.tables.HamTerms;
  BeginDrill(app, "25 Ham Terms Will Be Sent", kAnnouncementColumn);
  for (int item = 0; item < kDrillItems; ++item) {
    s.PlaceCursor(GridRow(item), kFirstColumn + kColumnStep * GridColumn(item));
    if (F1Pressed(app)) return;
    if (!SendTerm(app, terms[s.Draw(terms.size()) + 1])) return;
    s.PrintText("  ");
    // The last term runs straight into the closing sweep.
    if (item + 1 < kDrillItems) {
      EndOfSymbol(app);
      EndOfSymbol(app);
    }
  }
  FinishDrill(app);
}

}  // namespace veka
