#include "setup/element_lengths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/frame.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"

namespace veka {

namespace {

constexpr int kEntryColumn = 30;
constexpr int kTitleRow = 3;
constexpr int kLastEntry = 9;
constexpr int kLabelColumn = 3;
constexpr int kBarColumn = 10;
constexpr int kLongestBar = 65;
constexpr unsigned char kLightShade = 176;

constexpr int kParadePromptRow = 22;
constexpr int kParadePromptColumn = 30;
constexpr int kParadeFirstRow = 2;
constexpr int kParadeFirstColumn = 2;

constexpr std::array<MenuEntry, kLastEntry + 1> kEntries = {{
    {6, "0. To Return To The Initial Setup Menu"},
    {7, "1. To Increase The Length Of The DIT"},
    {8, "2. To Decrease The Length Of The DIT"},
    {9, "3. To Increase The Length Of The DAH"},
    {10, "4. To Decrease The Length Of The DAH"},
    {11, "5. To Increase The Length Of The SPACE"},
    {12, "6. To Decrease The Length Of The SPACE"},
    {13, "7. To Increase The Length Of The PAUSE"},
    {14, "8. To Decrease The Length Of The PAUSE"},
    {15, "9. To Hear The Characters (A-Z, ETC.)"},
}};

// One keyer length with its bar; entries 1..8 raise and lower them in this order.
struct LengthBar {
  int row;
  const char* label;
  double Settings::*length;
  int shortest;
};

constexpr std::array<LengthBar, 4> kBars = {{
    {18, "DIT", &Settings::DitLength, 1},
    {19, "DAH", &Settings::DahLength, 1},
    {20, "SPACE", &Settings::SpaceLength, 1},
    // The pause may vanish altogether: symbols then follow with the element space and one tick.
    {21, "PAUSE", &Settings::PauseLength, 0},
}};

void DrawFixedTexts(App& app) {
  DrawFrame(app);
  app.services.PrintAt(kTitleRow, kEntryColumn, "Set Length Of Each DIT, DAH, SPACE And PAUSE");
}

void DrawEntries(App& app) {
  PrintMenuEntries(app, kEntries, kEntryColumn);
}

// The trailing blank erases the block a bar one shorter leaves behind.
void DrawBar(App& app, const LengthBar& bar) {
  const double value = app.settings.*bar.length;
  const int blocks = std::clamp(static_cast<int>(std::lround(value)), 0, kLongestBar);
  app.services.PrintAt(bar.row, kLabelColumn, bar.label);
  app.services.PrintAt(bar.row, kBarColumn,
                       std::string(static_cast<std::size_t>(blocks), static_cast<char>(kLightShade)) +
                           " ");
}

void DrawBars(App& app) {
  for (const LengthBar& bar : kBars) DrawBar(app, bar);
}

void Lengthen(App& app, const LengthBar& bar) {
  double& value = app.settings.*bar.length;
  ++value;
  if (value <= kLongestBar) return;
  // From the longest bar to a single block: the whole bar has to go first.
  value = 1;
  app.services.PrintAt(bar.row, kBarColumn, std::string(kLongestBar, ' '));
}

void Shorten(App& app, const LengthBar& bar) {
  double& value = app.settings.*bar.length;
  --value;
  if (value < bar.shortest) value = kLongestBar;
}

// The digit of a menu entry, or -1 for any other token.
int EntryDigit(const KeyToken& key) {
  if (key.size() != 1 || key.First() < '0' || key.First() > '0' + kLastEntry) return -1;
  return key.First() - '0';
}

enum class Step { kRedrawAll, kRedrawEntries, kRedrawBars };

Step ChangeLength(App& app, int entry) {
  const LengthBar& bar = kBars[static_cast<std::size_t>((entry - 1) / 2)];
  if (entry % 2 == 1) {
    Lengthen(app, bar);
  } else {
    Shorten(app, bar);
  }
  return Step::kRedrawBars;
}

}  // namespace

NextMenu ElementLengths(App& app) {
  for (;;) {
    DrawFixedTexts(app);
    app.highlighted = 0;
    Step step = Step::kRedrawEntries;
    while (step != Step::kRedrawAll) {
      if (step == Step::kRedrawEntries) DrawEntries(app);
      DrawBars(app);
      const KeyToken key = EnterAsHighlightedDigit(app, ReadNonEmptyKey(app));
      if (key.IsF1()) {
        app.services.CutSound();
        return NextMenu::kMainMenu;
      }
      const int entry = EntryDigit(key);
      if (entry == 0) return NextMenu::kSetupMenu;
      if (entry == kLastEntry) {
        CharacterParade(app);
        step = Step::kRedrawAll;
      } else if (entry > 0) {
        step = ChangeLength(app, entry);
      } else {
        MoveMenuCursor(app, key);
        WrapHighlight(app, kLastEntry);
        step = Step::kRedrawEntries;
      }
    }
  }
}

void CharacterParade(App& app) {
  Services& s = app.services;
  s.ClearScreen();
  s.PrintAt(kParadePromptRow, kParadePromptColumn, "HIT THE F1 KEY TO END");
  s.PlaceCursor(kParadeFirstRow, kParadeFirstColumn);
  for (int index = 1; index <= kSymbolCount; ++index) {
    // One look at the keyboard per symbol, so F1 stops the parade between two symbols.
    if (s.ReadKey().IsF1()) {
      s.CutSound();
      return;
    }
    SendSymbol(app, index);
  }
  s.ClearScreen();
}

}  // namespace veka
