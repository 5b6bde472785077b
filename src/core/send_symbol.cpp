/*
 * Echoes a symbol's name in the two-row window and at the cursor, as far as the settings ask, and
 * then has it played.
 */
#include "core/send_symbol.h"

#include <string>

#include "core/keyer.h"
#include "core/symbol_table.h"

namespace veka {

namespace {

// The written row moves up to the done row and the written row starts empty.
void StartNewEchoLine(App& app) {
  Services& s = app.services;
  std::string& line = app.settings.EchoLine;
  s.PlaceCursor(kEchoDoneRow, kEchoFirstColumn);
  // Filling up to 59 characters wipes whatever a longer line left on the done row.
  std::string shown = line.substr(0, kEchoWidth);
  shown.resize(kEchoWidth, ' ');
  s.PrintText(shown, true);
  line.clear();
  s.PlaceCursor(kEchoWriteRow, kEchoFirstColumn);
  s.PrintText(std::string(kEchoWidth, ' '), false);
  s.PlaceCursor(kEchoWriteRow, kEchoFirstColumn);
}

}  // namespace

void SendSymbol(App& app, int index) {
  const std::string_view name = SymbolName(index);
  if (app.settings.VisualMode != 0) {
    std::string& line = app.settings.EchoLine;
    // A name is never split: with 57 characters in the line, "(AR)" would make 61, so the row
    // moves up first.
    if (app.services.CursorColumn() == kEchoPastColumn ||
        line.size() + name.size() > static_cast<std::size_t>(kEchoWidth)) {
      StartNewEchoLine(app);
    }
    line.append(name);
  }
  if (app.settings.DisplayCharacters.IsYes()) app.services.PrintText(name, false);
  PlaySymbol(app, index);
}

}  // namespace veka
