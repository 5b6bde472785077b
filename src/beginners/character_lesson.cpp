/*
 * Teaches one group of characters by naming and playing each, then asking for it among three
 * sounds. CharacterLesson sets up a LessonState and repeats PlayTurn, which picks an open slot,
 * plays the character and the candidates, reads the answer and closes the slot if it was right.
 * The state passes from turn to turn, so a wrong answer leaves the slot open for later. The lesson
 * ends when no slot is open or F1 is read.
 */
#include "beginners/character_lesson.h"

#include <array>
#include <cassert>
#include <string>

#include "beginners/lesson_steps.h"
#include "beginners/lesson_tables.h"
#include "core/frame.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "core/text_screen.h"

namespace veka {

namespace {

constexpr int kCandidates = 3;
// Wrong candidates come from the letters, the digits, the four marks and the error sign.
constexpr int kCandidateRange = kErrorSymbol;

constexpr int kCharacterRow = 10;
constexpr int kCodeColumn = 65;
constexpr int kFirstLabelRow = 16;
constexpr int kLabelColumn = 30;
constexpr int kFeedbackRow = 7;

// Slots run from 1 to count, and done_count must equal the number of true values in done, since it
// alone decides when the lesson is over. A slot of 0 means no turn has been played yet, so the
// search for an open one begins at 1.
struct LessonState {
  int lesson = 0;
  int row = 0;
  int count = 0;
  std::array<bool, kLessonSlots + 1> done{};  // slot 0 unused
  int done_count = 0;
  int slot = 0;
};

int SlotSymbol(const App& app, const LessonState& state, int slot) {
  return LessonSymbol(app.tables, state.row, slot);
}

void DrawTurnScreen(App& app, const LessonState& state) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(2, 35, "Lesson # " + FormatNumber(state.lesson));
  std::string remaining = "Characters Remaining (";
  for (int slot = 1; slot <= state.count; ++slot) {
    remaining +=
        state.done[slot] ? std::string(" ") : std::string(SymbolName(SlotSymbol(app, state, slot)));
  }
  s.PrintAt(4, 25, remaining + ")");
  ShowReturnToMenuPrompt(app);
}

// The next open slot after the last turn's, wrapping round, so a character answered wrongly
// comes back only after every other open one has had its turn.
int NextOpenSlot(const LessonState& state) {
  // With every slot done the loop below would never end.
  assert(state.done_count < state.count);
  int slot = state.slot;
  do {
    // With 7 slots, 3 leads to 4 and 7 leads to 7 % 7 + 1 = 1. If only the last turn's slot is
    // still open, the search comes round to it again.
    slot = slot % state.count + 1;
  } while (state.done[slot]);
  return slot;
}

// Only the right symbol is ruled out, so the two wrong candidates of a turn can be the same.
int DrawWrongCandidate(App& app, int symbol) {
  int candidate = 0;
  do {
    candidate = app.services.Draw(kCandidateRange) + 1;
  } while (candidate == symbol);
  return candidate;
}

void PlayCandidate(App& app, int number, int symbol) {
  app.services.PrintAt(kFirstLabelRow + number, kLabelColumn,
                       "Sound Number " + FormatNumber(number));
  SendSymbol(app, symbol);
}

// Plays the three candidates; the right one's number, or 0 when F1 ended the lesson.
int PlayCandidates(App& app, int symbol) {
  const int right = app.services.Draw(kCandidates) + 1;
  for (int number = 1; number <= kCandidates; ++number) {
    if (number == right) {
      PlayCandidate(app, number, symbol);
    } else {
      // F1 is looked at after a wrong sound that comes before the right one, and before a wrong
      // sound that comes after it. That makes two looks a turn, whichever number is right.
      if (number > right && F1Check(app)) return 0;
      PlayCandidate(app, number, DrawWrongCandidate(app, symbol));
      if (number < right && F1Check(app)) return 0;
    }
    LessonPause(app);
  }
  return right;
}

// 1 to 3, or 0 for F1.
int ReadAnswer(App& app) {
  // Keys other than F1 and the three numbers are dropped, and the prompt is printed again.
  for (;;) {
    app.services.PrintAt(21, 25, "Enter Your Selection (1,2 Or 3)");
    const KeyToken key = ReadNonEmptyKey(app);
    if (key.IsF1()) return 0;
    for (int number = 1; number <= kCandidates; ++number) {
      if (key.IsChar(static_cast<unsigned char>('0' + number))) return number;
    }
  }
}

void ShowFeedback(App& app, bool right) {
  const std::string& text = DrawFeedback(app, right);
  // Centred; an odd column left over goes on the right.
  const int column = (kScreenColumns - static_cast<int>(text.size()) + 1) / 2;
  app.services.PrintAt(kFeedbackRow, column, text);
}

enum class TurnEnd { kNextTurn, kLeave };

// Names and plays the character, then asks for it among three sounds.
TurnEnd PlayTurn(App& app, LessonState& state) {
  Services& s = app.services;
  DrawTurnScreen(app, state);
  // Stored in the state, not just used here, because the next turn's search starts from it.
  state.slot = NextOpenSlot(state);
  const int symbol = SlotSymbol(app, state, state.slot);
  const std::string name(SymbolName(symbol));

  LessonPause(app);
  if (F1Check(app)) return TurnEnd::kLeave;
  s.PrintAt(kCharacterRow, 27, "This Is The Character --> " + name);
  LessonPause(app);
  if (F1Check(app)) return TurnEnd::kLeave;
  if (app.settings.DisplayLessonSymbols.IsYes()) {
    s.PrintAt(kCharacterRow, kCodeColumn, LessonCode(app.tables, state.row, state.slot));
  }
  SendSymbol(app, symbol);
  LessonPause(app);
  s.PrintAt(15, 5, " Which Of The Following 3 Sounds Is The Character  " + name);
  LessonPause(app);
  if (F1Check(app)) return TurnEnd::kLeave;

  const int right = PlayCandidates(app, symbol);
  if (right == 0) return TurnEnd::kLeave;
  const int answer = ReadAnswer(app);
  if (answer == 0) return TurnEnd::kLeave;

  ShowFeedback(app, answer == right);
  if (answer == right) {
    // The flag and the count change together; NextOpenSlot relies on the count to know that an
    // open slot exists.
    state.done[state.slot] = true;
    ++state.done_count;
  }
  LessonPause(app);
  // A finished lesson and F1 give the same result, as the caller returns to the menu either way.
  return state.done_count == state.count ? TurnEnd::kLeave : TurnEnd::kNextTurn;
}

}  // namespace

void CharacterLesson(App& app, int lesson) {
  assert(lesson >= kFirstCharacterLesson && lesson <= kLastCharacterLesson);
  LessonState state;
  state.lesson = lesson;
  // Rows of the lesson table count from 1, so the first character lesson uses row 1.
  state.row = lesson - kFirstCharacterLesson + 1;
  state.count = LessonCharacterCount(app.tables, state.row);
  while (PlayTurn(app, state) == TurnEnd::kNextTurn) {
  }
}

}  // namespace veka
