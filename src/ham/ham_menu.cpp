/*
 * Runs the ham menu as two nested loops. The outer one draws the frame and title and resets the
 * highlight; the inner one draws the entries, reads a key and acts on it. The step that comes back
 * decides whether only the entries are redrawn, the whole screen is, or the menu ends.
 */
#include "ham/ham_menu.h"

#include <array>

#include "core/frame.h"
#include "ham/call_sign_drill.h"
#include "ham/ham_talk.h"
#include "ham/ham_term_drill.h"
#include "ham/note_pad.h"
#include "ham/q_signals.h"
#include "receiver/receiver.h"

namespace veka {

namespace {

constexpr int kColumn = 28;
constexpr int kTitleRow = 3;
constexpr int kFirstEntryRow = 6;
constexpr int kSelectionRow = 14;
constexpr int kLastEntry = 6;

// An entry's position is both its digit and its highlight number, so a new entry also needs its
// own branch in Act.
constexpr std::array<const char*, kLastEntry + 1> kEntries = {
    "0. To Return To The Main Menu",
    "1. To Practice Amateur Radio Call Letters",
    "2. To Practice Amateur Radio Terms",
    "3. Learn Ham Talk",
    "4. Q Signals",
    "5. Use Screen As Note Pad",
    "6. QQ0Z MERIDOTUNE",
};

void DrawEntries(App& app) {
  for (int entry = 0; entry <= kLastEntry; ++entry) {
    // Entry 0 stands on row 6 and entry 6 on row 12, above the selection line on row 14.
    PrintMenuEntry(app, entry, kFirstEntryRow + entry, kColumn,
                   kEntries[static_cast<std::size_t>(entry)]);
  }
  app.services.PrintAt(kSelectionRow, kColumn, "Enter Your Selection");
}

enum class Step { kRedrawAll, kRedrawEntries, kLeave };

Step Act(App& app, const KeyToken& key) {
  if (key.IsChar('0')) return Step::kLeave;
  if (key.IsChar('1')) {
    CallSignDrill(app);
  } else if (key.IsChar('2')) {
    HamTermDrill(app);
  } else if (key.IsChar('3')) {
    HamTalk(app);
  } else if (key.IsChar('4')) {
    QSignals(app);
  } else if (key.IsChar('5')) {
    NotePad(app);
  } else if (key.IsChar('6')) {
    Receiver(app);
  } else {
    // Any key but 0 to 6 ends up here and can at most move the highlight.
    MoveMenuCursor(app, key);
    WrapHighlight(app, kLastEntry);
    return Step::kRedrawEntries;
  }
  // The chosen activity has returned, so the frame and title are drawn anew.
  return Step::kRedrawAll;
}

}  // namespace

void HamMenu(App& app) {
  for (;;) {
    DrawFrame(app);
    app.services.PrintAt(kTitleRow, kColumn, "Amateur Radio (HAM) Menu");
    app.highlighted = 0;
    Step step = Step::kRedrawEntries;
    while (step == Step::kRedrawEntries) {
      DrawEntries(app);
      const KeyToken key = EnterAsHighlightedDigit(app, ReadNonEmptyKey(app));
      step = Act(app, key);
    }
    // Leaving goes back to the main menu's own loop, which draws itself from the start.
    if (step == Step::kLeave) return;
  }
}

}  // namespace veka
