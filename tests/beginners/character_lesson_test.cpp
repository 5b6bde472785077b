/*
 * Checks the lesson tables and the character lesson built on them, in which a character is sent,
 * three candidate sounds follow and the student picks the matching one. LessonRig seeds the lesson
 * and a DrawMirror alike, so Answer can work out the right number before the run and queue a right
 * or a wrong key. Afterwards TurnsOf rebuilds the turns from the screens captured at the tones,
 * and SoundGroups cuts the tone log into sounds. Answers must be scripted in the order the
 * characters will be offered, since each one moves the mirror's draws on.
 */
#include "beginners/character_lesson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "beginners/course_script.h"
#include "beginners/lesson_tables.h"
#include "core/symbol_table.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::DrawMirror;
using testing::HasTextAt;
using testing::KeySchedule;
using testing::RowsBlank;
using testing::SoundGroups;
using testing::SymbolOfCode;
using testing::TestRig;
using testing::TextAt;

// Longer than the longest turn: the pauses, the character and three of the longest symbols.
constexpr double kTurnGap = 320;
// Length of the lesson's pauses. SoundGroups is given it to tell one sound from the next, and the
// F1 test uses it to tell a pause from the end of a symbol.
constexpr double kPauseTicks = 25;
constexpr int kCharacterRow = 10;
const std::string kCharacterIntro = "This Is The Character --> ";

// Takes off trailing blanks only; TextOnRow still needs the leading ones to find the column.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The character a screen names on row 10, or "" before it is named.
std::string NamedCharacter(const TextScreen& screen) {
  // The introduction is 26 characters long from column 27, so the name starts at 27 + 26 = 53.
  // Five columns are enough for the longest name, ERROR.
  if (TextAt(screen, kCharacterRow, 27, 26) != kCharacterIntro) return "";
  return Trimmed(TextAt(screen, kCharacterRow, 53, 5));
}

// One turn as the student met it: the character and the screen while it was sent.
struct Turn {
  std::string name;
  TextScreen while_sent;
  // Stays false until the character's own first tone is found; while_sent holds no captured screen
  // before that.
  bool sent = false;
};

// The turns of a run, read from the screens shown at each tone.
std::vector<Turn> TurnsOf(const testing::VirtualMachine& vm) {
  std::vector<Turn> turns;
  // A turn starts where a name appears after a tone whose screen had none. That way one character
  // offered twice running, such as H after a wrong answer, counts as two turns.
  bool named_before = false;
  for (std::size_t i = 0; i < vm.tones().size(); ++i) {
    const TextScreen& screen = vm.tone_screens()[i];
    const std::string name = NamedCharacter(screen);
    if (!name.empty() && !named_before) turns.push_back({name, {}, false});
    const bool sounding = !vm.tones()[i].IsSilence() && vm.tones()[i].duration > 0;
    // The character's own first tone: named on row 10, not yet asked for on row 15.
    if (sounding && !turns.empty() && !turns.back().sent && RowsBlank(screen, 15, 15, 2, 79)) {
      // Only the first matching tone is kept, because sent then blocks the later tones of the same
      // character.
      turns.back().while_sent = screen;
      turns.back().sent = true;
    }
    named_before = !name.empty();
  }
  return turns;
}

// The text on a row inside the frame and the column it starts at.
std::pair<int, std::string> TextOnRow(const TextScreen& screen, int row) {
  // Columns 2 to 79, which leaves out the frame on both sides.
  const std::string inside = Trimmed(TextAt(screen, row, 2, 78));
  const std::size_t first = inside.find_first_not_of(' ');
  if (first == std::string::npos) return {0, ""};
  // Offset 0 is column 2, hence the added 2. A blank row gives column 0, which no text can have.
  return {static_cast<int>(first) + 2, inside.substr(first)};
}

std::string FirstTones(const testing::VirtualMachine& vm, std::size_t count) {
  std::vector<testing::LoggedTone> tones = vm.tones();
  // Works on a copy, so the machine's log stays whole. A shorter log is returned as it is.
  if (tones.size() > count) tones.resize(count);
  return testing::Timeline(tones);
}

std::vector<std::string> Names(const std::vector<Turn>& turns) {
  std::vector<std::string> names;
  for (const Turn& t : turns) names.push_back(t.name);
  return names;
}

// A lesson scripted turn by turn: each answer is due long after its prompt is up.
struct LessonRig : TestRig {
  // The mirror gets the seed that the constructor hands to the services, so both make the same
  // draws. The key schedule spaces the answers kTurnGap ticks apart.
  explicit LessonRig(std::int64_t seed = 7) : mirror(seed), keys(vm, kTurnGap) {
    app.settings.DisplayCharacters = WordFlag::No();  // as the main menu sets it for the whole course
    app.services.Reseed(seed);
    vm.SnapshotScreensAtTones(true);
  }
  // Queues the answer for the next turn. The calls have to follow the lesson's own order, because
  // each one takes draws from the mirror.
  void Answer(int symbol, bool right) {
    const int right_number = mirror.CharacterTurn(symbol);
    // Uses up the draw for the feedback message. Left out, the mirror would fall behind the lesson
    // and the next right number would be wrong.
    mirror.Feedback();
    // A wrong answer is the next number round: 1 gives 2, 2 gives 3 and 3 gives 1. It is a valid
    // choice but not the right one.
    const int given = right ? right_number : right_number % 3 + 1;
    keys.NextChar(static_cast<char>('0' + given));
  }
  DrawMirror mirror;
  KeySchedule keys;
};

// Table rows count from 1, so lesson 3 is row 1 and lesson 9 is row 7.
int LessonRow(int lesson) { return lesson - kFirstCharacterLesson + 1; }

std::vector<std::string> LessonNames(const Tables& tables, int lesson) {
  std::vector<std::string> names;
  // Slots count from 1 as well, and only the filled ones are read.
  for (int slot = 1; slot <= LessonCharacterCount(tables, LessonRow(lesson)); ++slot) {
    names.emplace_back(SymbolName(LessonSymbol(tables, LessonRow(lesson), slot)));
  }
  return names;
}

TEST(LessonTables, HoldEveryCharacterWithTheCodeOfTheSymbolTable) {
  TestRig rig;
  const char* const groups[] = {
      "ETIMSOH", "ANDBJUV", "GWRCKZ", "FQPXYL", "1234567890", ".,?/", "ERROR(AR)(AS)(SK)(BT)"};
  for (int lesson = kFirstCharacterLesson; lesson <= kLastCharacterLesson; ++lesson) {
    SCOPED_TRACE(lesson);
    const Tables& t = rig.app.tables;
    const int row = LessonRow(lesson);
    std::string names;
    for (const std::string& n : LessonNames(t, lesson)) names += n;
    EXPECT_EQ(names, groups[row - 1]);
    for (int slot = 1; slot <= kLessonSlots; ++slot) {
      const int symbol = LessonSymbol(t, row, slot);
      // Slots past the lesson's count must hold 0. The filled ones must agree with the code in the
      // symbol table.
      if (slot > LessonCharacterCount(t, row)) {
        EXPECT_EQ(symbol, 0);
        continue;
      }
      EXPECT_EQ(LessonCode(t, row, slot), SymbolCode(symbol));
    }
  }
}

TEST(CharacterLesson, AnsweredRightEveryTimeOffersTheGroupInOrderAndEndsAfterTheLast) {
  LessonRig rig;
  const std::vector<std::string> order = {"E", "T", "I", "M", "S", "O", "H"};
  // One answer per character is all that is queued, so a character offered twice would leave the
  // lesson short of keys.
  for (const std::string& name : order) rig.Answer(SymbolIndexOfName(name), true);
  rig.Run([](App& app) { CharacterLesson(app, 3); });
  EXPECT_FALSE(rig.vm.KeysLeft());
  EXPECT_EQ(Names(TurnsOf(rig.vm)), order);
  // No score screen: the last turn's screen stays, with its praise on row 7, after one pause.
  EXPECT_TRUE(HasTextAt(rig.screen(), kCharacterRow, 27, kCharacterIntro + "H"));
  // The wording is drawn at random, so any of the messages for a right answer is accepted.
  const std::string praise = TextOnRow(rig.screen(), 7).second;
  const auto& right = rig.app.tables.RightMessages;
  EXPECT_NE(std::find(right.begin(), right.end(), praise), right.end()) << praise;
  EXPECT_EQ(testing::Timeline(testing::TonesFrom(rig.vm, rig.vm.tones().size() - 2)), "-x25 -x1");
}

TEST(CharacterLesson, AWrongAnswerBringsTheCharacterBackAfterEveryOtherOpenOne) {
  struct Case {
    std::vector<std::pair<const char*, bool>> turns;  // character offered, answered right
  };
  // A missed character goes behind those still open. In the second case E is missed first and S
  // later, so after H they return as E, then S. In the third only H is left, so it comes back at
  // once.
  const Case cases[] = {
      {{{"E", false},
        {"T", true},
        {"I", true},
        {"M", true},
        {"S", true},
        {"O", true},
        {"H", true},
        {"E", true}}},
      {{{"E", false},
        {"T", true},
        {"I", true},
        {"M", true},
        {"S", false},
        {"O", true},
        {"H", true},
        {"E", true},
        {"S", true}}},
      {{{"E", true},
        {"T", true},
        {"I", true},
        {"M", true},
        {"S", true},
        {"O", true},
        {"H", false},
        {"H", false},
        {"H", true}}},
  };
  for (const Case& c : cases) {
    LessonRig rig;
    std::vector<std::string> expected;
    for (auto [name, right] : c.turns) {
      rig.Answer(SymbolIndexOfName(name), right);
      expected.emplace_back(name);
    }
    rig.Run([](App& app) { CharacterLesson(app, 3); });
    EXPECT_FALSE(rig.vm.KeysLeft());
    EXPECT_EQ(Names(TurnsOf(rig.vm)), expected);
  }
}

TEST(CharacterLesson, TheRemainingLineLeavesABlankForEachDoneCharacter) {
  LessonRig rig;
  // Three answers for five characters leave the lesson waiting in its fourth turn, which is why
  // four turns are expected. ERROR and (AS) each shrink to one blank, while (AR) was missed and
  // stays on the line.
  rig.Answer(kErrorSymbol, true);
  rig.Answer(42, false);  // (AR)
  rig.Answer(43, true);   // (AS)
  EXPECT_TRUE(rig.RunUntilIdle([](App& app) { CharacterLesson(app, 9); }));
  const std::vector<Turn> turns = TurnsOf(rig.vm);
  ASSERT_EQ(turns.size(), 4u);
  EXPECT_TRUE(
      HasTextAt(turns[0].while_sent, 4, 25, "Characters Remaining (ERROR(AR)(AS)(SK)(BT))"));
  EXPECT_TRUE(HasTextAt(turns[1].while_sent, 4, 25, "Characters Remaining ( (AR)(AS)(SK)(BT))"));
  EXPECT_TRUE(HasTextAt(turns[2].while_sent, 4, 25, "Characters Remaining ( (AR)(AS)(SK)(BT))"));
  EXPECT_TRUE(HasTextAt(turns[3].while_sent, 4, 25, "Characters Remaining ( (AR) (SK)(BT))"));
  EXPECT_EQ(turns[3].name, "(SK)");
  EXPECT_TRUE(HasTextAt(rig.screen(), 2, 35, "Lesson #  9 "));
  EXPECT_TRUE(HasTextAt(rig.screen(), 22, 24, "Hit The F1 Key To Return To Menu"));
}

TEST(CharacterLesson, ShowsTheCodeAtRowTenColumn65OnlyWithTheToggleOn) {
  for (const WordFlag toggle : {WordFlag::Yes(), WordFlag::No()}) {
    for (int lesson = kFirstCharacterLesson; lesson <= kLastCharacterLesson; ++lesson) {
      SCOPED_TRACE(::testing::Message() << "lesson " << lesson << ", toggle " << toggle);
      LessonRig rig;
      rig.app.settings.DisplayLessonSymbols = toggle;
      const int row = LessonRow(lesson);
      const int count = LessonCharacterCount(rig.app.tables, row);
      for (int slot = 1; slot <= count; ++slot)
        rig.Answer(LessonSymbol(rig.app.tables, row, slot), true);
      rig.Run([lesson](App& app) { CharacterLesson(app, lesson); });
      const std::vector<Turn> turns = TurnsOf(rig.vm);
      ASSERT_EQ(static_cast<int>(turns.size()), count);
      for (int slot = 1; slot <= count; ++slot) {
        const TextScreen& screen = turns[static_cast<std::size_t>(slot - 1)].while_sent;
        const std::string code(SymbolCode(LessonSymbol(rig.app.tables, row, slot)));
        EXPECT_TRUE(HasTextAt(screen, kCharacterRow, 27,
                              kCharacterIntro + turns[static_cast<std::size_t>(slot - 1)].name));
        if (toggle.IsYes()) {
          EXPECT_TRUE(HasTextAt(screen, kCharacterRow, 65, code));
        } else {
          // A name starts at column 53 and is at most five long, so columns 60 to 79 can hold
          // nothing but a code.
          EXPECT_TRUE(RowsBlank(screen, kCharacterRow, kCharacterRow, 60, 79));
        }
      }
    }
  }
}

TEST(CharacterLesson, LessonEightShowsTheQuestionMarksCode) {
  LessonRig rig;
  rig.app.settings.DisplayLessonSymbols = WordFlag::Yes();
  // 37 and 38 are the full stop and the comma. With both done, the third turn offers the question
  // mark and waits there.
  rig.Answer(37, true);
  rig.Answer(38, true);
  EXPECT_TRUE(rig.RunUntilIdle([](App& app) { CharacterLesson(app, 8); }));
  const std::vector<Turn> turns = TurnsOf(rig.vm);
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_EQ(turns[2].name, "?");
  EXPECT_TRUE(HasTextAt(turns[2].while_sent, kCharacterRow, 65, "..--.."));
}

TEST(CharacterLesson, OneTurnOnScreen) {
  // No key is queued, so the run stops at the first selection prompt. The sixteen tones compared
  // at the end stop just before the first candidate, so they do not depend on where the draw puts
  // the right sound.
  LessonRig rig(11);
  EXPECT_TRUE(rig.RunUntilIdle([](App& app) { CharacterLesson(app, 5); }));
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 2, 35, "Lesson #  5 "));
  EXPECT_TRUE(HasTextAt(s, 4, 25, "Characters Remaining (GWRCKZ)"));
  EXPECT_TRUE(HasTextAt(s, kCharacterRow, 27, kCharacterIntro + "G"));
  EXPECT_TRUE(HasTextAt(s, 15, 5, " Which Of The Following 3 Sounds Is The Character  G"));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_TRUE(HasTextAt(s, 16 + k, 30, "Sound Number  " + std::to_string(k) + " "));
  }
  EXPECT_TRUE(HasTextAt(s, 21, 25, "Enter Your Selection (1,2 Or 3)"));
  EXPECT_TRUE(HasTextAt(s, 22, 24, "Hit The F1 Key To Return To Menu"));
  // The four pauses before the candidates, the character G between the second and third.
  EXPECT_EQ(FirstTones(rig.vm, 16),
            "-x25 -x1 -x25 -x1 1000x3 -x1 1000x3 -x1 1000x1 -x1 -x3 -x1 -x25 -x1 -x25 -x1");
}

TEST(CharacterLesson, CentresTheFeedbackOnRowSevenAHalfColumnGoingRight) {
  // Each column is half of 80 minus the length, rounded up. "Right" has 5 letters: 75 / 2 = 37.5
  // gives 38. "No" has 2: 78 / 2 gives 39 with nothing to round.
  const std::map<std::string, int> columns = {{"Right", 38},
                                              {"Wrong", 38},
                                              {"Correct", 37},
                                              {"Very Good", 36},
                                              {"Incorrect", 36},
                                              {"Yes That Is Correct", 31},
                                              {"Yes", 39},
                                              {"No", 39},
                                              {"Your Answer Is Wrong", 30},
                                              {"Sorry Your Answer Is Incorrect", 25}};
  // Collects the messages over all six seeds; together they have to show every one of the ten.
  std::set<std::string> seen;
  for (int seed = 1; seed <= 6; ++seed) {
    LessonRig rig(seed);
    const Tables& t = rig.app.tables;
    auto symbol = [&t](int slot) { return LessonSymbol(t, LessonRow(7), slot); };
    // Five digits answered wrong and five right, after which the first five come round again. Each
    // run therefore shows both kinds of message and still finishes.
    for (int slot = 1; slot <= 5; ++slot) rig.Answer(symbol(slot), false);
    for (int slot = 6; slot <= 10; ++slot) rig.Answer(symbol(slot), true);
    for (int slot = 1; slot <= 5; ++slot) rig.Answer(symbol(slot), true);
    rig.Run([](App& app) { CharacterLesson(app, 7); });
    EXPECT_FALSE(rig.vm.KeysLeft());
    for (const TextScreen& screen : rig.vm.tone_screens()) {
      const auto [column, text] = TextOnRow(screen, 7);
      if (text.empty()) continue;
      ASSERT_EQ(columns.count(text), 1u) << text;
      EXPECT_EQ(column, columns.at(text)) << text;
      seen.insert(text);
    }
  }
  EXPECT_EQ(seen.size(), columns.size());
}

// F1 at each of the lesson's key checks ends it there and then. Each run presses F1 just after
// the check the run before stopped at, so it must be taken at the very next check.
TEST(CharacterLesson, F1AtEveryCheckLeavesAtOnce) {
  for (int right_place = 1; right_place <= 3; ++right_place) {
    SCOPED_TRACE(::testing::Message() << "right sound at place " << right_place);
    // Finds a seed that puts the right sound at the wanted place in the first turn, where the
    // character is E, symbol 5.
    std::int64_t seed = 1;
    while (DrawMirror(seed).CharacterTurn(5) != right_place) ++seed;

    struct Check {
      const char* where;
      int candidates_sent;  // "Sound Number" labels shown and candidates heard
      bool after_a_pause;   // the last silence heard was a pause, not a symbol's end
    };
    std::vector<Check> checks = {{"after the first pause", 0, true},
                                 {"after naming the character", 0, true},
                                 {"after asking for it", 0, true}};
    // Where the check falls depends on the place of the right sound. With it at place 2, one check
    // follows the wrong sound at 1 and another precedes the wrong sound at 3, by which time two
    // candidates have been heard.
    for (int place = 1; place <= 3; ++place) {
      if (place < right_place) checks.push_back({"after a wrong sound", place, false});
      if (place > right_place) checks.push_back({"before a wrong sound", place - 1, true});
    }
    checks.push_back({"at the selection prompt", 3, true});

    // Every run repeats the same seed, so it follows the same course up to its F1. The time one
    // run left at is thus the time of that check in the next run too.
    double previous_check = 0;
    for (std::size_t i = 0; i < checks.size(); ++i) {
      const Check& check = checks[i];
      SCOPED_TRACE(check.where);
      TestRig rig;
      rig.app.settings.DisplayCharacters = WordFlag::No();
      rig.app.services.Reseed(seed);
      // Half a tick after the last check: too late for that one, and early enough for the one
      // after it.
      const double f1_due = previous_check + 0.5;
      rig.vm.PressFAt(f1_due, 1);
      rig.Run([](App& app) { CharacterLesson(app, 3); });
      const double left_at = rig.vm.now();
      EXPECT_GE(left_at, f1_due);
      // Nothing was asked of the speaker once F1 had been read.
      EXPECT_LE(rig.vm.tones().back().start, left_at);
      const std::vector<std::string> sounds = SoundGroups(rig.vm.tones(), 1, kPauseTicks);
      // The character itself is heard between the second and the third check.
      EXPECT_EQ(sounds.size(), i < 2 ? 0u : 1u + static_cast<std::size_t>(check.candidates_sent));
      for (int k = 1; k <= 3; ++k) {
        const bool labelled = !RowsBlank(rig.screen(), 16 + k, 16 + k, 30, 45);
        EXPECT_EQ(labelled, k <= check.candidates_sent) << "label " << k;
      }
      const std::vector<testing::LoggedTone>& tones = rig.vm.tones();
      // The last tone is the single tick that closes a silence, so the one before it tells the
      // kind: 25 for a pause, 3 for the end of a symbol.
      EXPECT_EQ(tones[tones.size() - 2].duration, check.after_a_pause ? kPauseTicks : 3);
      // The name is missing only at the first check, and the question on row 15 appears from the
      // third.
      EXPECT_EQ(NamedCharacter(rig.screen()).empty(), i == 0);
      EXPECT_EQ(RowsBlank(rig.screen(), 15, 15, 2, 79), i < 2);
      previous_check = left_at;
    }
  }
}

TEST(CharacterLesson, TheFirstChecksComeAfterEachPause) {
  // Pause, check; name, pause, check; E (5 ticks and its last tick), pause; ask, pause, check.
  const double expected[] = {25, 51, 109};
  // A pause with its closing tick takes 26 and E takes 6, so 25 + 26 = 51 and 51 + 6 + 26 + 26 =
  // 109. As above, each run presses F1 half a tick after the check before it.
  double previous = 0;
  for (double at : expected) {
    TestRig rig;
    rig.app.settings.DisplayCharacters = WordFlag::No();
    rig.vm.PressFAt(previous + 0.5, 1);
    rig.Run([](App& app) { CharacterLesson(app, 3); });
    EXPECT_DOUBLE_EQ(rig.vm.now(), at);
    previous = at;
  }
}

// Over thousands of turns the right sound is at each place equally often, and a wrong
// candidate is never the character itself and never a procedural sign or the blank.
TEST(CharacterLesson, CandidatesAreFairAndWrongOnesComeFromTheFirst41Symbols) {
  constexpr int kTurnsPerLesson = 1500;
  // Four entries so that places 1 to 3 can index it directly; entry 0 is unused.
  std::array<int, 4> right_at{};
  int turns_seen = 0;
  for (int lesson : {3, 9}) {
    LessonRig rig(lesson * 1000 + 1);
    // LessonRig switches the captures on. Over thousands of turns they would store a screen for
    // every tone, and this test reads only the tones.
    rig.vm.SnapshotScreensAtTones(false);
    // Every answer wrong, so the lesson runs round its group again and again.
    const int row = LessonRow(lesson);
    const int count = LessonCharacterCount(rig.app.tables, row);
    for (int i = 0; i < kTurnsPerLesson; ++i) {
      // With every answer wrong no character is ever done, so the offers go round slots 1 to count
      // in order.
      rig.Answer(LessonSymbol(rig.app.tables, row, i % count + 1), false);
    }
    EXPECT_TRUE(rig.RunUntilIdle([lesson](App& app) { CharacterLesson(app, lesson); }));
    const std::vector<std::string> groups = SoundGroups(rig.vm.tones(), 1, kPauseTicks);
    ASSERT_GE(groups.size(), 4u * kTurnsPerLesson);
    // A turn makes four sounds, the character and then its three candidates, so this index moves
    // by four and turn / 4 is the number of the turn.
    for (std::size_t turn = 0; turn + 4 <= groups.size(); turn += 4) {
      const int character = SymbolOfCode(groups[turn]);
      ASSERT_NE(character, 0) << groups[turn];
      int right_places = 0;
      for (int place = 1; place <= 3; ++place) {
        const std::string& sound = groups[turn + static_cast<std::size_t>(place)];
        // Sounds are compared by code. A wrong candidate equal to the character would count as a
        // second right place and fail the check for exactly one.
        if (sound == groups[turn]) {
          ++right_at[static_cast<std::size_t>(place)];
          ++right_places;
          continue;
        }
        const int wrong = SymbolOfCode(sound);
        ASSERT_GE(wrong, 1) << sound;
        // The limit applies to wrong candidates only. In lesson 9 the character itself may be a
        // procedural sign with a higher number.
        ASSERT_LE(wrong, kErrorSymbol) << SymbolName(wrong);
      }
      ASSERT_EQ(right_places, 1) << "turn " << turn / 4;
      ++turns_seen;
    }
  }
  const double expected = turns_seen / 3.0;
  for (int place = 1; place <= 3; ++place) {
    // About 3000 turns give some 1000 for each place, with a standard deviation near 26, so 90
    // allows roughly three and a half of them. The seeds are fixed, so the counts repeat from run
    // to run.
    EXPECT_NEAR(right_at[static_cast<std::size_t>(place)], expected, 90) << "place " << place;
  }
}

}  // namespace
}  // namespace veka
