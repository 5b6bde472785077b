/*
 * Draws the box around a screen, shows the key prompts and handles the highlighted entry of a
 * menu. The menu functions share app.highlighted: the arrow keys move it, printing compares each
 * entry with it, and Enter is turned into its digit.
 */
#include "core/frame.h"

namespace veka {

std::string BoxEdge(unsigned char left, int width, unsigned char right) {
  // The width must be at least 1, since front and back need a character to replace; at 1 the right
  // corner overwrites the left.
  std::string edge(static_cast<std::size_t>(width), static_cast<char>(kBoxHorizontal));
  edge.front() = static_cast<char>(left);
  edge.back() = static_cast<char>(right);
  return edge;
}

const std::string& FrameTopLine() {
  static const std::string line = BoxEdge(kBoxTopLeft, kScreenColumns, kBoxTopRight);
  return line;
}

const std::string& FrameBottomLine() {
  static const std::string line = BoxEdge(kBoxBottomLeft, kScreenColumns, kBoxBottomRight);
  return line;
}

void DrawFrame(App& app) {
  Services& s = app.services;
  const std::string side(1, static_cast<char>(kBoxVertical));
  // Clearing comes first, so whatever a screen prints must follow DrawFrame.
  s.ClearScreen();
  s.PrintAt(1, 1, FrameTopLine());
  for (int row = 2; row <= kPromptRow; ++row) {
    s.PrintAt(row, 1, side);
    s.PrintAt(row, kScreenColumns, side);
  }
  s.PrintAt(kFrameLastRow, 1, FrameBottomLine());
}

void ShowContinuePrompt(App& app) { app.services.PrintAt(kPromptRow, 27, "F1 KEY TO CONTINUE"); }

void FrameWithContinuePrompt(App& app) {
  DrawFrame(app);
  ShowContinuePrompt(app);
}

void ShowReturnToMenuPrompt(App& app) {
  app.services.PrintAt(kPromptRow, 24, "Hit The F1 Key To Return To Menu");
}

void WaitForF1(App& app) {
  // Keys other than F1 are read and dropped.
  while (!app.services.WaitForKey().IsF1()) {
  }
}

void WaitForAnyKey(App& app) { app.services.WaitForKey(); }

KeyToken ReadNonEmptyKey(App& app) { return app.services.WaitForKey(); }

KeyToken EnterAsHighlightedDigit(const App& app, const KeyToken& key) {
  if (!key.IsChar(kEnter)) return key;
  // With entry 3 highlighted, Enter becomes the character 3, as if typed. This works for entries 0
  // to 9 only.
  return KeyToken::Char(static_cast<unsigned char>('0' + app.highlighted));
}

// May leave the highlight one step outside the menu, at -1 or past the last entry; WrapHighlight
// brings it back.
void MoveMenuCursor(App& app, const KeyToken& key) {
  switch (key.ScanCode()) {
    case kUpArrow:
    case kLeftArrow:
      --app.highlighted;
      break;
    case kDownArrow:
    case kRightArrow:
      ++app.highlighted;
      break;
    default:
      break;
  }
}

// With last_entry 4, a highlight of 5 becomes 0 and -1 becomes 4.
void WrapHighlight(App& app, int last_entry) {
  if (app.highlighted > last_entry) app.highlighted = 0;
  if (app.highlighted < 0) app.highlighted = last_entry;
}

void UseSettingColors(App& app) {
  const Settings& s = app.settings;
  app.services.SetColors(s.ForegroundColor, s.BackgroundColor, s.BorderColor);
}

void PrintMenuEntry(App& app, int entry, int row, int column, const std::string& text) {
  if (entry == app.highlighted) {
    app.services.SetColors(kHighlightForeground, kHighlightBackground, app.settings.BorderColor);
  }
  app.services.PrintAt(row, column, text);
  // Puts the user's colours back, so the highlight does not spread to whatever is printed next.
  UseSettingColors(app);
}

void PrintMenuEntries(App& app, std::span<const MenuEntry> entries, int column) {
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    PrintMenuEntry(app, static_cast<int>(entry), entries[entry].row, column, entries[entry].text);
  }
}

}  // namespace veka
