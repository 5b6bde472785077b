/*
 * Shows eight pages of text one after another and moves on only when F1 is pressed. The pages are
 * plain data, lists of positioned lines, and ShowPage takes each through the same steps: frame and
 * heading, the text, a list printed by a helper if the page has one, then the prompt and the wait.
 * Two pages hold just a heading, because their lists are put together from the symbol table when
 * the page is shown. Nothing is carried over from one page to the next.
 */
#include "beginners/lesson_one.h"

#include <string>
#include <vector>

#include "core/frame.h"
#include "core/symbol_table.h"

namespace veka {

namespace {

// One line of a page, at its row and column.
struct PageLine {
  // Rows and columns count from 1, where DrawFrame puts the corner of the frame. Rows 2 and 3
  // belong to LessonHeader, so no page starts above row 5.
  int row;
  int column;
  // Points at a string literal, which lives as long as the program; a pointer into a temporary
  // string would dangle by the time the page is printed.
  const char* text;
};
using Page = std::vector<PageLine>;

constexpr int kColumn = 20;

const Page kTwoSoundsPage = {
    {5, kColumn, "There Are Two Only Sounds That You Will Need"},
    {6, kColumn, "To Learn In Order To Master The Morse Code."},
    {8, kColumn, "The First Is A Short Sound Called A DIT."},
    {9, kColumn, "When Written, The DIT Is A Dot       ==>        ."},
    {10, kColumn, "The Second Is A Long Sound Called A DAH."},
    {11, kColumn, "When Written, The DAH Is A Dash      ==>        -"},
    {13, kColumn, "The DAH Lasts Three Times As Long As The DIT."},
    {14, kColumn, "Do Not Learn The Code As Dots And Dashes! You"},
    {15, kColumn, "Will Not Be Reading The Code, You Will Be Hearing"},
    {16, kColumn, "It. If You Picture Dots And Dashes For Every"},
    {17, kColumn, "Sound, You Must Translate Each Character Twice,"},
    {18, kColumn, "And That Will Hold Your Speed Back Later On."},
    {19, kColumn, "Learn Each Character As The Pattern Of Sounds It"},
    {20, kColumn, "Makes. Think Of The Two Sounds As  DIT  And  DAH."},
};

const Page kFirstLettersPage = {
    {8, kColumn, "Believe It Or Not, You Have Already Learned"},
    {9, kColumn, "Two Characters Of The Morse Code!"},
    {12, kColumn, "A DIT Sent By Itself Is The Letter   E"},
    {13, kColumn, "A DAH Sent By Itself Is The Letter   T"},
    {15, kColumn, "So When You Hear A Single Short DIT Think E,"},
    {16, kColumn, "And When You Hear A Single Long DAH Think T."},
};

// Blanks inside the strings set S, O and S under their sounds, so the last three lines must keep
// the same column.
const Page kDistressCallPage = {
    {5, kColumn, "Most People Are Familar With One Famous"},
    {6, kColumn, "Morse Code Signal, The Distress Call SOS."},
    {7, kColumn, "It Is Sent When Life Or Property Is In Danger."},
    {11, kColumn, "In Code This Is  Di-Di-Dit Dah-Dah-Dah Di-Di-Dit"},
    {13, kColumn, "                    S          O          S    "},
    {15, kColumn, "                 .  .  .   _   _   _   .  .  . "},
};

const Page kNumberPatternPage = {
    {5, kColumn, "Most Characters In Morse Code Will Have"},
    {6, kColumn, "To Be Memorized One By One, Since Their Sounds"},
    {7, kColumn, "Follow No Simple Rule. The Numbers Are Easier:"},
    {8, kColumn, "Every Number Has Five Sounds, And They Follow"},
    {9, kColumn, "A Pattern. The Number 1 Is  .----  One DIT"},
    {10, kColumn, "And Four DAHs, Said As  Di-Dah-Dah-Dah-Dah."},
    {11, kColumn, "Notice That The T Of DIT Is Dropped When"},
    {12, kColumn, "Another Sound Follows It."},
    {13, kColumn, "The Number 2 Is  ..---  Two DITs And Three DAHs,"},
    {14, kColumn, "And Each Number Adds One DIT Up To 5  ....."},
    {15, kColumn, "At 6 The Pattern Reverses: 6 Is  -....  One DAH"},
    {16, kColumn, "And Four DITs, And Each Number Adds One DAH Up"},
    {17, kColumn, "To 9  ----.  The Pattern Ends With 0, Which Is"},
    {18, kColumn, "Five DAHs  -----"},
    {19, kColumn, "Learn The Pattern And You Know All Ten Numbers."},
};

// Only the heading is fixed text; PrintNumberList fills rows 9 to 18 below it.
const Page kNumberListHeading = {
    {5, kColumn, "The Following Is A List Of The Numbers"},
};

const Page kErrorSignPage = {
    {5, kColumn, "Since We Are Only Human And Tend To Make Mistakes,"},
    {6, kColumn, "The Code Has A Signal That Cancels A Character"},
    {7, kColumn, "Sent By Mistake: A String Of Eight DITs  ........"},
    {8, kColumn, "When You Hear It, Forget The Last Character Or"},
    {9, kColumn, "Word; The Sender Will Send It Again Correctly."},
    {10, kColumn, "In This Course The Signal Is Shown As  ERROR"},
};

// One third is 15 of 45: E, T, S, O, the ten digits and ERROR, against the 45 symbols in the rows
// of the lesson tables.
const Page kSummaryPage = {
    {5, kColumn, "Guess What? ... We Have Already Covered One Third Of The"},
    {6, kColumn, "Characters You Will Need On Your Way To"},
    {7, kColumn, "Knowing The International Morse Code!"},
    {11, kColumn, "Characters Discussed So Far:                   "},
    {15, 16, "E  T  S  O  1  2  3  4  5  6  7  8  9  0  ERROR"},
};

// The heading is 69 characters long: from column 5 it ends at column 73, while from kColumn it
// would run to column 88.
const Page kSymbolTableHeading = {
    {5, 5, "The Following List Shows All Of The Characters Covered By This Course"},
};

// The list of numbers: 1 to 9, then 0, one to a row.
constexpr int kNumberListColumn = 35;
constexpr int kNumberListFirstRow = 9;
constexpr int kDigitCount = 10;

// The whole table: five symbols to a row, then the error sign and the procedural signs.
constexpr int kTableFirstRow = 8;
constexpr int kTableSymbolsPerRow = 5;
// Symbols 1 to 40 fill eight rows, 8 to 15, and the signs follow on row 16; a ninth row of symbols
// would collide with them.
constexpr int kTableLastRowSymbol = 40;
constexpr int kTableColumns[kTableSymbolsPerRow] = {10, 25, 40, 55, 70};
constexpr int kSignsRow = 16;
constexpr int kSignsColumns[kTableSymbolsPerRow] = {6, 22, 37, 52, 67};

void PrintPage(App& app, const Page& page) {
  for (const PageLine& line : page) app.services.PrintAt(line.row, line.column, line.text);
}

void PrintSymbolWithCode(App& app, int row, int column, int symbol, const char* gap) {
  app.services.PrintAt(row, column,
                       std::string(SymbolName(symbol)) + gap + std::string(SymbolCode(symbol)));
}

void PrintNumberList(App& app) {
  for (int i = 0; i < kDigitCount; ++i) {
    // The remainder moves 0 to the end: i = 0 gives digit 1, and i = 9 gives 10 % 10 = 0, the
    // symbol kFirstDigit itself.
    const int digit = (i + 1) % kDigitCount;  // 1 to 9, then 0
    PrintSymbolWithCode(app, kNumberListFirstRow + i, kNumberListColumn, kFirstDigit + digit,
                        "   ");
  }
}

void PrintSymbolTable(App& app) {
  for (int symbol = 1; symbol <= kTableLastRowSymbol; ++symbol) {
    // Symbols count from 1 but places from 0: symbol 7 has place 6, so it goes to row 8 + 6 / 5 =
    // 9 and to column entry 6 % 5 = 1, which is 25.
    const int place = symbol - 1;
    PrintSymbolWithCode(app, kTableFirstRow + place / kTableSymbolsPerRow,
                        kTableColumns[place % kTableSymbolsPerRow], symbol, "  ");
  }
  // kSignsColumns has five entries, so this range may not hold more than five symbols, or the
  // index would run past the array.
  for (int symbol = kErrorSymbol; symbol <= kLastSoundingSymbol; ++symbol) {
    PrintSymbolWithCode(app, kSignsRow, kSignsColumns[symbol - kErrorSymbol], symbol, "  ");
  }
}

void ShowPage(App& app, const Page& page, void (*print_extra)(App&) = nullptr) {
  // This clears the screen by way of DrawFrame, so it has to come before the text, the extra list
  // and the prompt.
  LessonHeader(app);
  PrintPage(app, page);
  if (print_extra != nullptr) print_extra(app);
  ShowContinuePrompt(app);
  WaitForF1(app);
}

}  // namespace

void LessonHeader(App& app) {
  DrawFrame(app);
  app.services.PrintAt(2, 35, "Lesson # 1");
  app.services.PrintAt(3, 34, "Introduction");
}

// The summary counts the digits and ERROR as covered, so it must stay behind the pages that teach
// them. There is no early way out: the lesson takes eight presses of F1.
void LessonOne(App& app) {
  ShowPage(app, kTwoSoundsPage);
  ShowPage(app, kFirstLettersPage);
  ShowPage(app, kDistressCallPage);
  ShowPage(app, kNumberPatternPage);
  ShowPage(app, kNumberListHeading, PrintNumberList);
  ShowPage(app, kErrorSignPage);
  ShowPage(app, kSummaryPage);
  ShowPage(app, kSymbolTableHeading, PrintSymbolTable);
}

}  // namespace veka
