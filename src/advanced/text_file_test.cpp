#include "advanced/text_file_test.h"

#include <array>
#include <optional>
#include <string>

#include "core/finish_sweep.h"
#include "core/frame.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "core/text_file.h"

namespace veka {

namespace {

constexpr int kTextColumn = 10;
constexpr int kNameRow = 14;
constexpr int kReasonRow = 16;
constexpr int kLastReasonRow = 18;
constexpr int kReasonWidth = 68;
constexpr int kFailurePromptRow = 20;

constexpr int kPageLines = 20;
constexpr double kPreparationTicks = 40;
constexpr int kPreparationRow = 10;
constexpr int kPreparationColumn = 20;
constexpr int kPageEndRow = 22;

// The lines of one page; slots past the end of the file stay empty.
using TextPage = std::array<std::string, kPageLines>;
using SlotOrder = std::array<int, kPageLines>;

void DrawNameScreen(App& app) {
  Services& s = app.services;
  s.ClearScreen();
  DrawFrame(app);
  s.PrintAt(10, kTextColumn, "Enter The Name Of The Ascii File To Send");
  s.PrintAt(11, kTextColumn, "The File Must Be In The Current Sub-Directory.");
  s.PrintAt(22, kTextColumn, "Use F1 Key To End The Sending Of The File.");
  s.PlaceCursor(kNameRow, kTextColumn);
}

// The reason, broken at blanks where it can be, on the rows inside the frame that are free.
void ShowReason(App& app, std::string reason) {
  for (int row = kReasonRow; row <= kLastReasonRow && !reason.empty(); ++row) {
    std::size_t cut = reason.size();
    if (cut > kReasonWidth) {
      const std::size_t blank = reason.rfind(' ', kReasonWidth);
      cut = blank == std::string::npos || blank == 0 ? kReasonWidth : blank;
    }
    app.services.PrintAt(row, kTextColumn, reason.substr(0, cut));
    reason.erase(0, cut);
    if (!reason.empty() && reason.front() == ' ') reason.erase(0, 1);
  }
}

// A file that cannot be read ends the test, not the program: the user is told why.
void ShowOpenFailure(App& app, const std::string& reason) {
  ShowReason(app, reason.empty() ? "That file cannot be read." : reason);
  app.services.PrintAt(kFailurePromptRow, kTextColumn, "Hit The F1 Key To Return To The Menu");
  WaitForF1(app);
}

SlotOrder AsEnteredOrder() {
  SlotOrder order{};
  for (int k = 0; k < kPageLines; ++k) order[static_cast<std::size_t>(k)] = k;
  return order;
}

// Every slot once, empty ones too, each drawn until it is one not taken yet on this page.
SlotOrder RandomSlotOrder(App& app) {
  SlotOrder order{};
  std::array<bool, kPageLines> taken{};
  for (int& slot : order) {
    do {
      slot = app.services.Draw(kPageLines);
    } while (taken[static_cast<std::size_t>(slot)]);
    taken[static_cast<std::size_t>(slot)] = true;
  }
  return order;
}

void ShowPagePreparation(App& app) {
  Services& s = app.services;
  s.ClearScreen();
  s.PrintAt(kPreparationRow, kPreparationColumn, "Prepare To Copy The Previously Entered Text");
  s.Pause(kPreparationTicks);
  s.ClearScreen();
}

// True when F1 was read: the key is looked at once, without waiting.
bool F1Read(App& app) {
  if (!app.services.ReadKey().IsF1()) return false;
  app.services.ClearScreen();
  return true;
}

// False when F1 stopped the line.
bool SendLine(App& app, const std::string& line) {
  for (char c : line) {
    if (F1Read(app)) return false;
    if (const int symbol = SymbolOfTextChar(c); symbol != 0) SendSymbol(app, symbol);
  }
  return true;
}

KeyToken WaitForF1OrF2(App& app) {
  for (;;) {
    const KeyToken key = ReadNonEmptyKey(app);
    if (key.IsF1() || key.FunctionKeyNumber() == 2) return key;
  }
}

KeyToken SendPage(App& app, const TextPage& page, TextOrder order) {
  ShowPagePreparation(app);
  const SlotOrder slots = order == TextOrder::kAsEntered ? AsEnteredOrder() : RandomSlotOrder(app);
  for (int slot : slots) {
    if (!SendLine(app, page[static_cast<std::size_t>(slot)]) || F1Read(app)) {
      return KeyToken::FunctionKey(1);
    }
    // Every slot takes its own row of echo, so an empty one leaves an empty row.
    app.services.PrintText("", true);
  }
  app.services.PrintAt(kPageEndRow, 1,
                       "Finished Sending This Page Of The Text: F1 To Return To Menu, F2 For Next Set");
  FinishSweep(app);
  return WaitForF1OrF2(app);
}

// Up to a page of lines, the slots past the end of the file left empty.
int ReadPage(TextFile& file, TextPage& page) {
  page.fill(std::string());
  int lines = 0;
  while (lines < kPageLines && !file.AtEndOfFile()) {
    page[static_cast<std::size_t>(lines)] = file.ReadTextLine();
    ++lines;
  }
  return lines;
}

void SendFile(App& app, TextFile& file, TextOrder order) {
  TextPage page;
  for (;;) {
    const int lines = ReadPage(file, page);
    if (lines == 0) return;
    const KeyToken ended_with = SendPage(app, page, order);
    if (lines < kPageLines || ended_with.IsF1()) return;
  }
}

}  // namespace

int SymbolOfTextChar(char c) {
  // Letters in either case, digits, the four marks and the blank; nothing else has one.
  return SymbolIndexOfChar(c);
}

void TextFileTest(App& app, TextOrder order) {
  Services& s = app.services;
  DrawNameScreen(app);
  const std::optional<std::string> name = s.ReadLine();
  if (!name || name->empty()) {
    s.ClearScreen();
    return;
  }
  Result<TextFile> file = s.OpenForReading(*name);
  if (!file) {
    ShowOpenFailure(app, file.why_not());
    return;
  }
  s.ClearScreen();
  SendFile(app, file.value(), order);
  // Leaving the scope would close it too, also when a signal unwinds through here.
  file.value().Close();
}

}  // namespace veka
