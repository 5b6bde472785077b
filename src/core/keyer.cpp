/*
 * Sounds a symbol's code element by element, a '.' as a dit and anything else as a dah.
 */
#include "core/keyer.h"

#include "core/symbol_table.h"

namespace veka {

void PlayDit(App& app) {
  app.services.Tone(app.settings.Pitch, app.settings.DitLength);
  app.services.Silence(app.settings.SpaceLength);
}

void PlayDah(App& app) {
  app.services.Tone(app.settings.Pitch, app.settings.DahLength);
  app.services.Silence(app.settings.SpaceLength);
}

// Comes on top of the last element's SpaceLength. A blank symbol returns before this and adds no
// silence.
void EndOfSymbol(App& app) {
  app.services.Silence(app.settings.PauseLength);
  app.services.Silence(1);
}

void PlaySymbol(App& app, int index) {
  if (index == kBlankSymbol) return;
  for (char element : SymbolCode(index)) {
    if (element == '.') {
      PlayDit(app);
    } else {
      PlayDah(app);
    }
  }
  EndOfSymbol(app);
}

}  // namespace veka
