/*
 * Plays SoundRecognition through on a virtual machine and checks its tones, screens, counts and
 * exits. LessonTwoRig ties the parts together: a DrawMirror with the lesson's seed foretells
 * whether a level sounds a dit or a dah, and a KeySchedule presses the matching or the opposite
 * key at a known tick. Tests script the keys first, then run the lesson, then cut the tone log at
 * those ticks or read the screens saved with the tones. The mirror must make its draws in the
 * lesson's order, or the answers after a slip no longer mean right or wrong as intended.
 */
#include "beginners/sound_recognition.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "beginners/course_script.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::DrawMirror;
using testing::HasTextAt;
using testing::KeySchedule;
using testing::LoggedTone;
using testing::RowsBlank;
using testing::TestRig;
using testing::Timeline;

// Longer than the pause after an answer and three sounds of level 1; after a "4", longer than
// the comparison and the sound again.
constexpr double kGap = 150;
// The longest case is level 1 with a dah: dits 78, pause 26, dahs 93, pause 26, the level's own
// pause 26 and the sound 93 make 342 ticks.
constexpr double kGapAfterComparing = 400;
constexpr int kLevels = 25;

// The dah of each level, five levels at a time, and the silence after every element.
constexpr double kDahOfLevels[] = {6, 5, 4, 3, 2};
// Integer division groups the levels: 1 to 5 give index 0 and a dah of 6, level 6 gives 5, and 21
// to 25 give 2. Level 26 would read past the array.
double DahOfLevel(int level) { return kDahOfLevels[(level - 1) / 5]; }
// Runs from 25 at level 1 down to 1 at level 25.
double SpaceOfLevel(int level) { return 26 - level; }

// Three elements of the given length at the user's pitch, as a timeline with a leading blank.
std::string Elements(double length, double space) {
  // Elements(6, 25) gives " 700x6 -x25 700x6 -x25 700x6 -x25". The leading blank lets the result
  // be appended to other timeline text; at the start of a string it has to be cut off.
  std::ostringstream text;
  for (int i = 0; i < 3; ++i) text << " 700x" << length << " -x" << space;
  return text.str();
}

// The tones that started in [from, to), at most count of them, as a timeline.
std::string TonesBetween(const testing::VirtualMachine& vm, double from, double to,
                         std::size_t count = ~std::size_t{0}) {
  // The window is half open, so a tone starting on the tick shared by two neighbouring windows is
  // counted once, in the later one. The default count is the largest size_t, which means no limit.
  std::vector<LoggedTone> picked;
  for (const LoggedTone& t : vm.tones()) {
    if (t.start >= from && t.start < to && picked.size() < count) picked.push_back(t);
  }
  return Timeline(picked);
}

// Lesson 2 with the user's own keyer, answered level by level on a schedule.
struct LessonTwoRig : TestRig {
  // The mirror and the lesson's own generator must get the same seed. The schedule can take vm
  // here because the TestRig base is built before the members.
  explicit LessonTwoRig(std::int64_t seed = 3) : mirror(seed), keys(vm, kGap) {
    keys.LongerGapAfter('4', kGapAfterComparing);
    app.services.Reseed(seed);
    // The dit length of 2 differs from the 1 used in the lesson, so timings that were not put back
    // show up when compared with user. The pitch of 700 is the one Elements writes.
    Settings& s = app.settings;
    s.Pitch = 700;
    s.DitLength = 2;
    s.DahLength = 5;
    s.SpaceLength = 3;
    s.PauseLength = 4;
    user = SaveKeyer(s);
  }
  // One level: the extra keys first ("3", "4" or keys the lesson ignores), then the answer.
  // Returns whether the level's sound was a dit.
  bool Level(bool right, const std::string& extra = "") {
    // One draw for the level, whatever extra keys follow, since "3" and "4" repeat the same sound
    // without a new draw.
    const bool dit = mirror.LevelIsDit();
    dits.push_back(dit);
    for (char c : extra) keys.NextChar(c);
    // 1 means dit and 2 means dah. A right answer to a dah gives true == false, so '2'; a wrong
    // answer to a dah gives false == false, so '1'.
    keys.NextChar(right == dit ? '1' : '2');
    // The value isn't needed, but the draw must be made to keep the mirror in step for the next
    // level.
    mirror.Feedback();
    return dit;
  }
  void AllLevels(int right_count) {
    for (int level = 1; level <= kLevels; ++level) Level(level <= right_count);
  }
  // Valid only for levels already scripted through Level, which fills dits in order.
  double SoundOf(int level) const {
    return dits[static_cast<std::size_t>(level - 1)] ? 1 : DahOfLevel(level);
  }

  DrawMirror mirror;
  KeySchedule keys;
  KeyerSettings user{};
  std::vector<bool> dits;
};

TEST(SoundRecognition, TheLevelScreenPausesOnceAndPlaysTheSoundThreeTimes) {
  LessonTwoRig rig;
  // Drawn straight from the mirror, because no key is scheduled and the lesson stops at its first
  // prompt.
  const bool dit = rig.mirror.LevelIsDit();
  EXPECT_TRUE(rig.RunUntilIdle(SoundRecognition));
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 3, 35, "Lesson # 2"));
  EXPECT_TRUE(HasTextAt(s, 4, 31, "Sound Recognition"));
  EXPECT_TRUE(HasTextAt(s, 6, 30, "Test Level  1  Of 25"));
  EXPECT_TRUE(HasTextAt(s, 10, 20, "Enter 1 If The Sound Is A Dit"));
  EXPECT_TRUE(HasTextAt(s, 11, 20, "      2 If The Sound Is A Dah"));
  EXPECT_TRUE(HasTextAt(s, 12, 20, "      3 To Hear The Sound Again"));
  EXPECT_TRUE(HasTextAt(s, 13, 20, "      4 To Hear Both A Dit And A Dah"));
  EXPECT_TRUE(HasTextAt(s, 20, 21, "Enter Your Selection (1,2,3, Or 4)"));
  EXPECT_TRUE(HasTextAt(s, 22, 24, "Hit The F1 Key To Return To Menu"));
  EXPECT_TRUE(RowsBlank(s, 17, 17, 2, 79));
  EXPECT_EQ(Timeline(rig.vm.tones()), "-x25 -x1" + Elements(dit ? 1 : 6, 25));
}

// Every level with a "4" first: the comparison shows the level's dit, dah and space exactly.
TEST(SoundRecognition, EachLevelHasItsOwnDahAndSpaceAndOnlyLevelOnePausesBeforeTheSound) {
  LessonTwoRig rig;
  std::vector<double> compare_at, answer_at;
  for (int level = 1; level <= kLevels; ++level) {
    rig.Level(true, "4");
    answer_at.push_back(rig.keys.last());
    // The answer is due one long gap after the "4", so going back by that gap gives the tick of
    // the "4".
    compare_at.push_back(rig.keys.last() - kGapAfterComparing);
  }
  rig.keys.Next(KeyToken::FunctionKey(1));
  rig.Run(SoundRecognition);
  EXPECT_FALSE(rig.vm.KeysLeft());

  double level_start = 0;
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE(::testing::Message() << "level " << level);
    const std::size_t i = static_cast<std::size_t>(level - 1);
    const double dah = DahOfLevel(level);
    const double space = SpaceOfLevel(level);
    const std::string sound = Elements(rig.SoundOf(level), space);
    // Level 1 pauses after its screen; later levels follow the pause after the last answer.
    EXPECT_EQ(TonesBetween(rig.vm, level_start, compare_at[i]), "-x25 -x1" + sound);
    // In order: three dits, a pause, three dahs, a pause, then the level's sound again. Level 1
    // adds its own pause because its screen starts over. The substr drops the leading blank of
    // Elements.
    EXPECT_EQ(TonesBetween(rig.vm, compare_at[i], answer_at[i]),
              Elements(1, space).substr(1) + " -x25 -x1" + Elements(dah, space) + " -x25 -x1" +
                  (level == 1 ? " -x25 -x1" : "") + sound);
    // The next level's window opens at this answer, so the pause that follows the answer is
    // counted with the next level.
    level_start = answer_at[i];
  }
  // The first and the last level written out.
  EXPECT_EQ(TonesBetween(rig.vm, compare_at.front(), answer_at.front(), 16),
            "700x1 -x25 700x1 -x25 700x1 -x25 -x25 -x1 700x6 -x25 700x6 -x25 700x6 -x25 -x25 -x1");
  // Sixteen tones are the whole comparison: 6 for the dits, 2 for the pause, 6 for the dahs and 2
  // for the pause. The limit stops before the level's sound, which may be either kind.
  EXPECT_EQ(TonesBetween(rig.vm, compare_at.back(), answer_at.back(), 16),
            "700x1 -x1 700x1 -x1 700x1 -x1 -x25 -x1 700x2 -x1 700x2 -x1 700x2 -x1 -x25 -x1");
  EXPECT_EQ(rig.vm.SoundingTones().front().frequency, 700);
}

TEST(SoundRecognition, HearingAgainOrComparingChangesNeitherCountsNorLevel) {
  LessonTwoRig rig;
  rig.Level(true, "3");
  rig.Level(true, "4");
  rig.Level(false, "x3\r4");
  rig.Level(true, "44");
  for (int level = 5; level <= kLevels; ++level) rig.Level(level != 9, level % 3 == 0 ? "3" : "");
  rig.keys.Next(KeyToken::FunctionKey(1));
  rig.Run(SoundRecognition);
  EXPECT_FALSE(rig.vm.KeysLeft());
  // Levels 3 and 9 are answered wrong, which leaves 23 right. An extra key taken as an answer
  // would use up a level and shift the answers after it.
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 35, " 23  Correct"));
  EXPECT_TRUE(HasTextAt(rig.screen(), 6, 36, " 2  Incorrect"));
}

TEST(SoundRecognition, AfterAFourTheSameLevelStartsOverOnAFreshScreenWithTheSameSound) {
  LessonTwoRig rig;
  rig.vm.SnapshotScreensAtTones(true);
  rig.Level(true);
  const bool dit = rig.mirror.LevelIsDit();
  const double compare = rig.keys.NextChar('4');
  EXPECT_TRUE(rig.RunUntilIdle(SoundRecognition));
  std::vector<std::size_t> after_compare;
  for (std::size_t i = 0; i < rig.vm.tones().size(); ++i) {
    if (rig.vm.tones()[i].start >= compare) after_compare.push_back(i);
  }
  // Six elements compared, two pauses and three elements of the sound again, two tones each, make
  // 22. So the first dah is at index 8 (6 + 2) and the repeated sound starts at index 16 (8 + 6 +
  // 2). Level 2 has no pause of its own.
  ASSERT_EQ(after_compare.size(), 6u * 2 + 2 * 2 + 3 * 2);
  const TextScreen& comparing = rig.vm.tone_screens()[after_compare.front()];
  EXPECT_TRUE(HasTextAt(comparing, 10, 39, "DIT"));
  EXPECT_TRUE(RowsBlank(comparing, 6, 6, 2, 79));
  EXPECT_TRUE(HasTextAt(rig.vm.tone_screens()[after_compare[8]], 10, 39, "DAH"));
  const TextScreen& again = rig.vm.tone_screens()[after_compare[16]];
  EXPECT_TRUE(HasTextAt(again, 6, 30, "Test Level  2  Of 25"));
  EXPECT_TRUE(HasTextAt(again, 10, 20, "Enter 1 If The Sound Is A Dit"));
  EXPECT_EQ(rig.vm.tones()[after_compare[16]].duration, dit ? 1 : DahOfLevel(2));
}

// The columns allow for the leading blank in the text. A one-digit count starts one column further
// right, so the last digit is in column 37 either way.
struct ResultCase {
  int right;
  const char* correct_line;
  int correct_column;
  const char* wrong_line;
  int wrong_column;
  const char* score_line;
  bool repeat;
};

// An answer is worth 4 per cent, so 85 itself can't occur: 21 right gives 84 and 22 gives 88, the
// nearest scores on either side.
TEST(SoundRecognition, TheResultScreenPlacesTheCountsAndAdvisesAtTheEightyFiveMark) {
  const ResultCase cases[] = {
      {21, " 21  Correct", 35, " 4  Incorrect", 36, "Your Scrore Was  84  %", true},
      {22, " 22  Correct", 35, " 3  Incorrect", 36, "Your Scrore Was  88  %", false},
      {25, " 25  Correct", 35, " 0  Incorrect", 36, "Your Scrore Was  100  %", false},
      {0, " 0  Correct", 36, " 25  Incorrect", 35, "Your Scrore Was  0  %", true},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.right);
    LessonTwoRig rig;
    rig.AllLevels(c.right);
    rig.keys.NextChar('x');
    rig.keys.NextChar('\r');
    EXPECT_TRUE(rig.RunUntilIdle(SoundRecognition));
    const TextScreen& s = rig.screen();
    EXPECT_TRUE(HasTextAt(s, 5, 10, "You Had Answered"));
    EXPECT_TRUE(HasTextAt(s, 5, c.correct_column, c.correct_line));
    EXPECT_TRUE(HasTextAt(s, 6, c.wrong_column, c.wrong_line));
    EXPECT_TRUE(HasTextAt(s, 10, 30, c.score_line));
    if (c.repeat) {
      EXPECT_TRUE(HasTextAt(s, 15, 22, "You Should Repeat This Lesson Before"));
      EXPECT_TRUE(HasTextAt(s, 16, 25, "Going On To The Next One."));
    } else {
      EXPECT_TRUE(HasTextAt(s, 15, 20, "You Should Continue To The Next Lesson."));
      EXPECT_TRUE(RowsBlank(s, 16, 16, 2, 79));
    }
    EXPECT_TRUE(HasTextAt(s, 22, 24, "Hit The F1 Key To Return To Menu"));
    EXPECT_FALSE(rig.vm.KeysLeft());  // other keys are read and the screen waits on
    // The lesson is still waiting for F1 here, so the user's timings must be back before the
    // result screen is left.
    EXPECT_EQ(SaveKeyer(rig.app.settings), rig.user);
  }
}

TEST(SoundRecognition, TheResultComesOnlyAfterTheTwentyFifthAnswer) {
  LessonTwoRig rig;
  for (int level = 1; level < kLevels; ++level) rig.Level(true);
  EXPECT_TRUE(rig.RunUntilIdle(SoundRecognition));
  EXPECT_TRUE(HasTextAt(rig.screen(), 6, 30, "Test Level  25  Of 25"));
}

TEST(SoundRecognition, FeedbackIsCentredOnRowSeventeen) {
  // The column is (80 - length) / 2 rounded down: "Yes" gives 77 / 2 = 38 and "No" gives 78 / 2 =
  // 39.
  const std::map<std::string, int> columns = {{"Right", 37},
                                              {"Wrong", 37},
                                              {"Correct", 36},
                                              {"Very Good", 35},
                                              {"Incorrect", 35},
                                              {"Yes That Is Correct", 30},
                                              {"Yes", 38},
                                              {"No", 39},
                                              {"Your Answer Is Wrong", 30},
                                              {"Sorry Your Answer Is Incorrect", 25}};
  std::set<std::string> seen;
  // Four seeds give 48 right and 52 wrong answers. Together they must draw all five texts of both
  // kinds, so a change in the draws may call for other seeds.
  for (int seed = 1; seed <= 4; ++seed) {
    LessonTwoRig rig(seed);
    rig.vm.SnapshotScreensAtTones(true);
    for (int level = 1; level <= kLevels; ++level) rig.Level(level % 2 == 0);
    rig.keys.Next(KeyToken::FunctionKey(1));
    rig.Run(SoundRecognition);
    for (const TextScreen& screen : rig.vm.tone_screens()) {
      const std::string row = testing::TextAt(screen, 17, 2, 78);
      const std::size_t first = row.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const std::string text = row.substr(first, row.find_last_not_of(' ') - first + 1);
      // Stops the test on an unknown text before columns.at would throw. The 2 added below turns
      // an index into a screen column, as the row is read from column 2.
      ASSERT_EQ(columns.count(text), 1u) << text;
      EXPECT_EQ(static_cast<int>(first) + 2, columns.at(text)) << text;
      seen.insert(text);
    }
  }
  // Only texts found in columns get into seen, so equal sizes mean that all ten appeared.
  EXPECT_EQ(seen.size(), columns.size());
}

// F1 wherever the lesson reads a key returns at once, and the user's keyer is back.
TEST(SoundRecognition, F1AtEveryCheckLeavesAtOnceWithTheUsersTimingsBack) {
  struct Case {
    const char* where;
    std::string keys;     // due one gap apart before the F1
    bool after_previous;  // F1 just after where the case before stopped, else with the last key
    int sounds_heard;
    int row;
    int column;
    const char* shown;
  };
  // The order matters: a case with after_previous relies on the exit tick of the case above it,
  // which must have followed the same path through the lesson.
  const Case cases[] = {
      {"before the first sound", "", true, 0, 6, 30, "Test Level  1 "},
      {"before the second sound", "", true, 1, 6, 30, "Test Level  1 "},
      {"before the third sound", "", true, 2, 6, 30, "Test Level  1 "},
      {"at the selection prompt", "", true, 3, 20, 21, "Enter Your Selection"},
      {"before hearing it again", "3", false, 3, 6, 30, "Test Level  1 "},
      {"before its second repeat", "3", true, 4, 6, 30, "Test Level  1 "},
      {"before its third repeat", "3", true, 5, 6, 30, "Test Level  1 "},
      {"before the first dit compared", "4", false, 3, 10, 39, "DIT"},
      {"before the second dit", "4", true, 4, 10, 39, "DIT"},
      {"before the third dit", "4", true, 5, 10, 39, "DIT"},
      {"before the first dah", "4", true, 6, 10, 39, "DAH"},
      {"before the second dah", "4", true, 7, 10, 39, "DAH"},
      {"before the third dah", "4", true, 8, 10, 39, "DAH"},
      {"before the sound after comparing", "4", true, 9, 6, 30, "Test Level  1 "},
      {"before the next level's first sound", "1", false, 3, 6, 30, "Test Level  2 "},
  };
  // Zero puts the first F1 at tick 0.5, within the opening pause.
  double previous_exit = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    LessonTwoRig rig;
    for (char k : c.keys) rig.keys.NextChar(k);
    // Each rig has the same seed, so the run repeats exactly up to the previous exit. Half a tick
    // later the F1 misses that check and is read at the next one. Otherwise it is due on the same
    // tick as the last key and is queued behind it.
    const double f1_due = c.after_previous ? previous_exit + 0.5 : rig.keys.last();
    rig.vm.PressFAt(f1_due, 1);
    rig.Run(SoundRecognition);
    EXPECT_FALSE(rig.vm.KeysLeft());
    EXPECT_EQ(SaveKeyer(rig.app.settings), rig.user);
    EXPECT_EQ(static_cast<int>(rig.vm.SoundingTones().size()), c.sounds_heard);
    // No tone may be logged with a start later than the moment the lesson returned.
    EXPECT_LE(rig.vm.tones().back().start, rig.vm.now());
    EXPECT_TRUE(HasTextAt(rig.screen(), c.row, c.column, c.shown));
    previous_exit = rig.vm.now();
  }
}

TEST(SoundRecognition, F1OnTheResultScreenLeavesWithTheUsersTimingsBack) {
  LessonTwoRig rig;
  rig.AllLevels(20);
  // Enter must not close the result screen; the F1 after it does. Twenty right answers score 80.
  rig.keys.NextChar('\r');
  rig.keys.Next(KeyToken::FunctionKey(1));
  rig.Run(SoundRecognition);
  EXPECT_FALSE(rig.vm.KeysLeft());
  EXPECT_TRUE(HasTextAt(rig.screen(), 10, 30, "Your Scrore Was  80  %"));
  EXPECT_EQ(SaveKeyer(rig.app.settings), rig.user);
}

}  // namespace
}  // namespace veka
