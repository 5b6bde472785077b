/*
 * Draws the one page of Q signals from a fixed table, then holds it until F1. QSignals draws the
 * frame first, prints each table entry on its own row from a common column, and shows the prompt
 * before it waits.
 */
#include "ham/q_signals.h"

#include <array>
#include <string>

#include "core/frame.h"

namespace veka {

namespace {

constexpr int kTitleRow = 2;
constexpr int kTitleColumn = 35;
constexpr int kColumn = 3;

struct Line {
  int row;
  // The 22 at row 18 puts its EX: right under the Ex: of row 17, both at column 28.
  int indent;  // blanks written before the text
  const char* text;
};

// The count must match the rows. A larger one would still compile and leave entries with a null
// text, which cannot be added to a string.
constexpr std::array<Line, 17> kLines = {{
    {4, 0, "Q Signals Are A Set Of Short Cut Abbreviations Which"},
    {5, 0, "Are Used To Quicky Convey Various Messages."},
    {6, 0, "Although There Are Actually More Q Signals Than Are Shown"},
    {7, 0, "Below, These Are The Ones Most Commonly Heard While Using The Code."},
    {9, 0, "QRL Frequency In Use (Usually Used As A Question) EX: QRL? (Freq In Use?)"},
    {10, 0, "QRM Interference From Things Like Broadcast Stations, Or Other Hams."},
    {11, 0, "QRN Noise Interference From Things Like Static And Lightning Crashes."},
    {12, 0, "QRP Low Power."},
    {13, 0, "QRS Slow Down (Code Speed). EX:I Can't Copy That Fast, Please QRS."},
    {14, 0, "QRT Stop Sending. Ex:It's Time For Lunch, I'm Going To QRT Now."},
    {15, 0, "QRZ What Station Is Caling Me? (Usually Used When The Other Station Was Weak)"},
    {16, 0, "QSB Signals Fading. Ex: I'm Starting To Loose Your Signal, There Is Some QSB."},
    {17, 0, "QSL Acknowledge Receipt. Ex: QSL? (Did You Get That?).."},
    {18, 22, "Or EX:Please QSL. (Send Me A QSL Card)"},
    {19, 0, "QSO Conversation. Ex:Thanks For The Fine QSO And Hope To Hear You Again."},
    {20, 0, "QSY Change Frequency.  EX: Please QSY, The Frequency Is In Use."},
    {21, 0, "QTH Location. EX: QTH Here Is Pittsburgh, PA."},
}};

}  // namespace

void QSignals(App& app) {
  DrawFrame(app);
  app.services.PrintAt(kTitleRow, kTitleColumn, "Q Signals");
  for (const Line& line : kLines) {
    // A negative indent would become a huge size here and make the string throw.
    app.services.PrintAt(line.row, kColumn,
                         std::string(static_cast<std::size_t>(line.indent), ' ') + line.text);
  }
  ShowContinuePrompt(app);
  WaitForF1(app);
}

}  // namespace veka
