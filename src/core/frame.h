#pragma once

#include <span>
#include <string>

#include "core/app.h"

namespace veka {

// Code page 437 line characters.
inline constexpr unsigned char kBoxTopLeft = 201;
inline constexpr unsigned char kBoxTopRight = 187;
inline constexpr unsigned char kBoxBottomLeft = 200;
inline constexpr unsigned char kBoxBottomRight = 188;
inline constexpr unsigned char kBoxHorizontal = 205;
inline constexpr unsigned char kBoxVertical = 186;

inline constexpr int kFrameLastRow = 23;
inline constexpr int kPromptRow = 22;

// The colours of a highlighted menu entry.
inline constexpr int kHighlightForeground = 0;
inline constexpr int kHighlightBackground = 7;

// A double-line box edge: left corner, width-2 lines, right corner.
std::string BoxEdge(unsigned char left, int width, unsigned char right);
const std::string& FrameTopLine();
const std::string& FrameBottomLine();

void DrawFrame(App& app);
void ShowContinuePrompt(App& app);
void FrameWithContinuePrompt(App& app);
void ShowReturnToMenuPrompt(App& app);
void WaitForF1(App& app);
// Reads keys until one arrives; its token is not used.
void WaitForAnyKey(App& app);
// Reads keys until one is not empty.
KeyToken ReadNonEmptyKey(App& app);
// Enter stands for the digit of the highlighted entry; any other key is itself.
KeyToken EnterAsHighlightedDigit(const App& app, const KeyToken& key);
// An arrow key moves the highlight; the menu keeps it in range.
void MoveMenuCursor(App& app, const KeyToken& key);
// The highlight kept within 0..last, wrapping at both ends.
void WrapHighlight(App& app, int last_entry);

// Sets the colours of the settings again.
void UseSettingColors(App& app);
// A menu entry fixed in place: its row and its text.
struct MenuEntry {
  int row;
  const char* text;
};

// Prints entries 0, 1, ... of a menu at column, the highlighted one in inverse colours.
void PrintMenuEntries(App& app, std::span<const MenuEntry> entries, int column);
// Prints a menu entry, in inverse colours when it is the highlighted one.
void PrintMenuEntry(App& app, int entry, int row, int column, const std::string& text);

}  // namespace veka
