/*
 * Shows the beginners menu and runs the lesson, timed test or setting a key chooses. BeginnersMenu
 * turns Enter into the key of the highlighted entry and passes the key to Act, whose Next value
 * says how much to draw before the next key: the whole screen, the entries, or just the prompt.
 * The highlight is shared with the menu helpers through app.highlighted, and the state of the last
 * entry comes from app.settings.
 */
#include "beginners/beginners_menu.h"

#include <array>
#include <string>

#include "beginners/character_lesson.h"
#include "beginners/lesson_one.h"
#include "beginners/lesson_tables.h"
#include "beginners/sound_recognition.h"
#include "beginners/test_time.h"
#include "core/frame.h"

namespace veka {

namespace {

constexpr int kEntryColumn = 25;
constexpr int kFirstEntryRow = 7;
constexpr int kLastEntry = 12;  // entries 0 to 9, then A, B and C
constexpr int kLettersTestEntry = 10;
constexpr int kSymbolToggleEntry = 12;
constexpr int kLettersRange = 26;
constexpr int kLettersDigitsPunctuationRange = 40;

// Every entry but the toggle, whose text follows the setting.
constexpr std::array<const char*, kSymbolToggleEntry> kEntries = {
    "0. To Return To Main Menu",
    "1. Lesson #1 Introduction",
    "2. Lesson #2 Sound Recognition",
    "3. Lesson #3 (ETIMSOH)",
    "4. Lesson #4 (ANDBJUV)",
    "5. Lesson #5 (GWRCKZ)",
    "6. Lesson #6 (FQPXYL)",
    "7. Lesson #7 (1234567890)",
    "8. Lesson #8 (. , ? /)",
    "9. Lesson #9 (ERROR (AR) (AS) (SK) (BT))",
    "A. Test Time (A-Z)",
    "B. Test Time (A-Z 0-9 . , ? /)",
};

int EntryRow(int entry) { return kFirstEntryRow + entry; }

// Kept apart from the fixed entries so that Act can draw this one line again after a toggle
// without touching the others.
void DrawToggleEntry(App& app) {
  const std::string text = "C. Display Morse Code Symbol During The Lessons (" +
                           BracketEnd(app.settings.DisplayLessonSymbols);
  PrintMenuEntry(app, kSymbolToggleEntry, EntryRow(kSymbolToggleEntry), kEntryColumn, text);
}

void DrawEntries(App& app) {
  for (int entry = 0; entry < kSymbolToggleEntry; ++entry) {
    PrintMenuEntry(app, entry, EntryRow(entry), kEntryColumn,
                   kEntries[static_cast<std::size_t>(entry)]);
  }
  DrawToggleEntry(app);
}

void ShowSelectionPrompt(App& app) { app.services.PrintAt(21, 25, "Enter Your Selection"); }

// Enter stands for the key of the highlighted entry.
KeyToken KeyOfHighlightedEntry(const App& app) {
  // Entries from 10 on have letters for keys: entry 11 gives 'A' + 11 - 10, which is 'B'. Lower
  // ones map straight to their digit.
  if (app.highlighted >= kLettersTestEntry) {
    return KeyToken::Char(static_cast<unsigned char>('A' + app.highlighted - kLettersTestEntry));
  }
  return KeyToken::Char(static_cast<unsigned char>('0' + app.highlighted));
}

bool IsLetterKey(const KeyToken& key, char upper) {
  return key.IsChar(static_cast<unsigned char>(upper)) ||
         key.IsChar(static_cast<unsigned char>(upper - 'A' + 'a'));
}

enum class Next { kRebuild, kRedrawEntries, kPromptOnly, kLeave };

// Runs what the key chooses and says how much of the menu must be drawn again.
Next Act(App& app, const KeyToken& key) {
  // A key that is not exactly one byte becomes -1, so its first byte cannot be mistaken for a
  // digit below.
  const int c = key.size() == 1 ? key.First() : -1;
  if (c == '0') return Next::kLeave;
  if (c == '1') {
    LessonOne(app);
  } else if (c == '2') {
    SoundRecognition(app);
  } else if (c >= '0' + kFirstCharacterLesson && c <= '0' + kLastCharacterLesson) {
    // The digit typed is the lesson number itself: '5' - '0' is 5. The range test before it keeps
    // to the lessons CharacterLesson accepts.
    CharacterLesson(app, c - '0');
  } else if (IsLetterKey(key, 'A')) {
    TestTime(app, kLettersRange);
  } else if (IsLetterKey(key, 'B')) {
    TestTime(app, kLettersDigitsPunctuationRange);
  } else if (IsLetterKey(key, 'C')) {
    Settings& s = app.settings;
    s.DisplayLessonSymbols = s.DisplayLessonSymbols.Toggled();
    // The entry has to be drawn here, because kPromptOnly makes the menu loop skip DrawEntries.
    // The highlight stays where it was.
    DrawToggleEntry(app);
    return Next::kPromptOnly;
  } else {
    MoveMenuCursor(app, key);
    WrapHighlight(app, kLastEntry);
    return Next::kRedrawEntries;
  }
  // Lessons and tests draw over the screen, so the frame, title and entries must all be drawn
  // again once one returns.
  return Next::kRebuild;
}

}  // namespace

void BeginnersMenu(App& app) {
  for (;;) {
    DrawFrame(app);
    app.services.PrintAt(5, 26, "Beginners Training Menu");
    app.highlighted = 0;
    Next next = Next::kRedrawEntries;
    while (next == Next::kRedrawEntries || next == Next::kPromptOnly) {
      if (next == Next::kRedrawEntries) DrawEntries(app);
      ShowSelectionPrompt(app);
      KeyToken key = ReadNonEmptyKey(app);
      // Done before Act, which has no case for Enter and would pass it on to the menu cursor.
      if (key.IsChar(kEnter)) key = KeyOfHighlightedEntry(app);
      next = Act(app, key);
    }
    if (next == Next::kLeave) return;
  }
}

}  // namespace veka
