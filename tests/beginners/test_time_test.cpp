/*
 * Runs the Test Time lesson on a virtual machine whose keys are queued beforehand, then checks the
 * screens, sounds and running score it leaves. A mirror seeded like the program is stepped
 * question by question to foretell which symbol will be asked, so that the right key, or a surely
 * wrong one, can be queued before the lesson starts. This works only while the mirror draws in the
 * program's order. Afterwards the tests read the tones the machine recorded, together with the
 * screen kept for each tone.
 */
#include "beginners/test_time.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "beginners/course_script.h"
#include "core/symbol_table.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::DrawMirror;
using testing::HasTextAt;
using testing::RowsBlank;
using testing::TestRig;
using testing::TextAt;

// Symbols are numbered from 1 with the letters first, so a range of 26 asks for letters only and a
// range of 40 adds the digits and marks.
constexpr int kLetters = 26;
constexpr int kLettersDigitsMarks = 40;

// Test Time with its answers typed as the program asks for them.
struct TestTimeRig : TestRig {
  // The mirror and the program start from the same seed; with different seeds the queued answers
  // would not fit the questions.
  explicit TestTimeRig(int range_in, std::int64_t seed = 5) : range(range_in), mirror(seed) {
    app.settings.DisplayCharacters = WordFlag::No();  // as the main menu sets it for the whole course
    app.services.Reseed(seed);
    // Keeps the screen as it stood at each tone. QuestionScreens and VerdictScreens find a tone by
    // its length and take the screen with the same index.
    vm.SnapshotScreensAtTones(true);
  }
  // Answers the next question right (as typed) or with a key that can never be right.
  int Answer(bool right, bool lower_case = true) {
    // One question draw, then one feedback draw, as the program makes them for an answered
    // question. Leaving out the second would put the mirror out of step from the next question on.
    const int symbol = mirror.Question(range);
    mirror.Feedback();
    std::string typed(SymbolName(symbol));
    // Only symbols up to 26 have a lower case: 'Q' - 'A' + 'a' gives 'q', while a digit or mark
    // would turn into some other character.
    if (lower_case && symbol <= kLetters) typed[0] = static_cast<char>(typed[0] - 'A' + 'a');
    if (right) {
      vm.Type(typed);
    } else {
      // An 'x' is wrong for every symbol but X itself, and there 'y' takes its place.
      vm.Type(symbol == SymbolIndexOfChar('x') ? "y" : "x");
    }
    asked.push_back(symbol);
    return symbol;
  }
  void Go() {
    // No F1 is queued, so the run stops when the keys are used up and the lesson waits for an
    // answer. After n answers it therefore stands at question n + 1, which has been sounded but
    // not answered.
    EXPECT_TRUE(RunUntilIdle([this](App& a) { TestTime(a, range); }));
  }
  // The screens as each question's silence before its sound began.
  std::vector<TextScreen> QuestionScreens() const {
    std::vector<TextScreen> screens;
    for (std::size_t i = 0; i < vm.tones().size(); ++i) {
      // A silence of 40 ticks comes only before a question and one of 30 only after an answer, so
      // the length alone tells the two kinds of screen apart. A change to either pause in the
      // lesson must be followed here.
      if (vm.tones()[i].IsSilence() && vm.tones()[i].duration == 40) {
        screens.push_back(vm.tone_screens()[i]);
      }
    }
    return screens;
  }
  // The screens during each pause after an answer.
  std::vector<TextScreen> VerdictScreens() const {
    std::vector<TextScreen> screens;
    for (std::size_t i = 0; i < vm.tones().size(); ++i) {
      if (vm.tones()[i].IsSilence() && vm.tones()[i].duration == 30) {
        screens.push_back(vm.tone_screens()[i]);
      }
    }
    return screens;
  }

  int range;
  DrawMirror mirror;
  // The symbols in the order asked, without the last question, since that one gets no answer.
  std::vector<int> asked;
};

TEST(TestTime, TheFirstQuestionScreenHasZeroCountsAndNoScore) {
  TestTimeRig rig(kLetters);
  // No key is queued, so the lesson stops at its first question; the mirror says which symbol that
  // is.
  const int symbol = rig.mirror.Question(kLetters);
  rig.Go();
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 3, 70, "Test Time"));
  EXPECT_TRUE(HasTextAt(s, 3, 3, "Number Of Questions  0 "));
  EXPECT_TRUE(HasTextAt(s, 4, 3, "Number Of Correct Answers  0 "));
  // With nothing answered yet there is no percentage to show, so the score row stays empty.
  EXPECT_TRUE(RowsBlank(s, 5, 5, 2, 79));
  EXPECT_TRUE(HasTextAt(s, 16, 24, "Enter The Character Which Makes"));
  EXPECT_TRUE(HasTextAt(s, 17, 24, "The Following Sound In Morse"));
  EXPECT_TRUE(HasTextAt(s, 19, 24, "Note:Test Continues Until You Hit The F1 Key"));
  EXPECT_TRUE(HasTextAt(s, 22, 24, "Hit The F1 Key To Return To Menu"));
  EXPECT_TRUE(RowsBlank(s, 6, 15, 2, 79));  // the sound is not echoed
  const auto groups = testing::SoundGroups(rig.vm.tones(), 1, 25);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], SymbolCode(symbol));
  // The record opens with the 40 ticks by which QuestionScreens recognises a question.
  EXPECT_EQ(rig.vm.tones()[0].duration, 40);
  EXPECT_EQ(rig.vm.tones()[1].duration, 1);
}

TEST(TestTime, KeepsARunningScoreToTwoDecimals) {
  TestTimeRig rig(kLetters);
  for (bool right : {true, true, false, true, true, false, false, true}) rig.Answer(right);
  rig.Go();
  const std::vector<TextScreen> screens = rig.QuestionScreens();
  // Eight answers give nine question screens. Screen 0 comes before any answer, so screen n shows
  // the score after n answers.
  ASSERT_EQ(screens.size(), 9u);
  struct Shown {
    int question;
    const char* asked;
    const char* correct;
    const char* score;
  };
  // The rows follow the answers queued above: two right of three is 66.67, four of seven is 57.14.
  // Trailing zeros are not shown, so three of four reads 75 and five of eight 62.5.
  const Shown shown[] = {
      {1, " 1 ", " 1 ", "Your Score  100  %"},  {3, " 3 ", " 2 ", "Your Score  66.67  %"},
      {4, " 4 ", " 3 ", "Your Score  75  %"},   {7, " 7 ", " 4 ", "Your Score  57.14  %"},
      {8, " 8 ", " 5 ", "Your Score  62.5  %"},
  };
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.question);
    const TextScreen& screen = screens[static_cast<std::size_t>(s.question)];
    EXPECT_TRUE(HasTextAt(screen, 3, 3, std::string("Number Of Questions ") + s.asked));
    EXPECT_TRUE(HasTextAt(screen, 4, 3, std::string("Number Of Correct Answers ") + s.correct));
    EXPECT_TRUE(HasTextAt(screen, 5, 3, s.score));
  }
}

TEST(TestTime, FourRightOfFourScoresAHundred) {
  TestTimeRig rig(kLettersDigitsMarks);
  for (int i = 0; i < 4; ++i) rig.Answer(true);
  rig.Go();
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 3, "Your Score  100  %"));
  // "Your Score  100  %" takes 18 columns from column 3 and so ends in column 20; nothing may be
  // left to the right of it.
  EXPECT_TRUE(RowsBlank(rig.screen(), 5, 5, 21, 79));
}

// Lower-case letters count; the digits and marks are typed as they are shown.
TEST(TestTime, TakesLowerCaseLettersAndTheDigitsAndMarksAsShown) {
  TestTimeRig rig(kLettersDigitsMarks);
  constexpr int kQuestions = 120;
  for (int i = 0; i < kQuestions; ++i) rig.Answer(true);
  rig.Go();
  EXPECT_TRUE(HasTextAt(rig.screen(), 4, 3, "Number Of Correct Answers  120 "));
  const std::set<int> asked(rig.asked.begin(), rig.asked.end());
  // A sample of a letter, digits and marks that must have come up in the 120 draws. This depends
  // on the seed: another one might miss a symbol without the lesson being wrong.
  for (char c : std::string("E,0/?.")) {
    EXPECT_EQ(asked.count(SymbolIndexOfName(std::string(1, c))), 1u) << "never asked for " << c;
  }
  // What was heard is what was asked, and never more than the range.
  const auto groups = testing::SoundGroups(rig.vm.tones(), 1, 25);
  // One group of sounds for each answer, and one for the question left waiting at the end.
  ASSERT_EQ(groups.size(), kQuestions + 1u);
  for (std::size_t i = 0; i < rig.asked.size(); ++i) EXPECT_EQ(groups[i], SymbolCode(rig.asked[i]));
  // The set is sorted, so its last element is the highest symbol asked: above 26 shows that digits
  // or marks came up at all.
  EXPECT_GT(*asked.rbegin(), kLetters);
  EXPECT_LE(*asked.rbegin(), kLettersDigitsMarks);
}

TEST(TestTime, TheLetterRangeAsksOnlyLetters) {
  // A plain rig is enough, as it does not matter which answers are right: "?" is no letter, so
  // each key is a wrong answer that leads on to the next question.
  TestRig rig;
  rig.app.settings.DisplayCharacters = WordFlag::No();
  for (int i = 0; i < 200; ++i) rig.vm.Type("?");
  EXPECT_TRUE(rig.RunUntilIdle([](App& a) { TestTime(a, kLetters); }));
  const auto groups = testing::SoundGroups(rig.vm.tones(), 1, 25);
  ASSERT_EQ(groups.size(), 201u);
  std::set<int> heard;
  for (const std::string& g : groups) heard.insert(testing::SymbolOfCode(g));
  // Lowest 1, highest 26 and 26 different symbols together mean that every letter was heard and
  // nothing else.
  EXPECT_EQ(*heard.begin(), 1);
  EXPECT_EQ(*heard.rbegin(), kLetters);
  EXPECT_EQ(heard.size(), 26u);
}

TEST(TestTime, TellsRightFromWrongAndAlwaysShowsTheCorrectAnswer) {
  // The column where each message starts. The texts are centred together with their dots: "No ..."
  // fills columns 37 to 42, and the longest message starts at 23 and ends at 56.
  const std::map<std::string, int> columns = {{"Right", 35},
                                              {"Wrong", 35},
                                              {"Correct", 34},
                                              {"Very Good", 33},
                                              {"Incorrect", 33},
                                              {"Yes That Is Correct", 28},
                                              {"Yes", 36},
                                              {"No", 37},
                                              {"Your Answer Is Wrong", 28},
                                              {"Sorry Your Answer Is Incorrect", 23}};
  TestTimeRig rig(kLettersDigitsMarks);
  std::vector<bool> rights;
  for (int i = 0; i < 60; ++i) {
    // Every third answer is wrong, which makes 20 wrong and 40 right. The case alternates as well,
    // so right letters are typed both as capitals and in lower case.
    rights.push_back(i % 3 != 0);
    rig.Answer(rights.back(), i % 2 == 0);
  }
  rig.Go();
  const std::vector<TextScreen> verdicts = rig.VerdictScreens();
  // Must hold before the loop, which uses one index for the screens, the planned answers and the
  // symbols asked.
  ASSERT_EQ(verdicts.size(), rights.size());
  const auto& right_texts = rig.app.tables.RightMessages;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    SCOPED_TRACE(i);
    // The text is read from column 2, so a position in it is two less than the screen column: "No"
    // found at 35 stands in column 37.
    const std::string row = TextAt(verdicts[i], 10, 2, 78);
    const std::size_t first = row.find_first_not_of(' ');
    ASSERT_NE(first, std::string::npos);
    const std::size_t dots = row.find(" ...");
    ASSERT_NE(dots, std::string::npos);
    const std::string text = row.substr(first, dots - first);
    ASSERT_EQ(columns.count(text), 1u) << text;
    EXPECT_EQ(static_cast<int>(first) + 2, columns.at(text)) << text;
    // The program's own table of praise decides which kind of message was shown, and that must
    // agree with how the key was chosen.
    const bool praised =
        std::find(right_texts.begin(), right_texts.end(), text) != right_texts.end();
    EXPECT_EQ(praised, rights[i]) << text;
    EXPECT_TRUE(HasTextAt(verdicts[i], 13, 30,
                          "The Correct Answer Was " + std::string(SymbolName(rig.asked[i]))));
    seen.insert(text);
  }
  // All ten messages must have turned up in the 60 answers, which again depends on the seed.
  EXPECT_EQ(seen.size(), columns.size());
}

TEST(TestTime, KeysThatCannotMatchAreWrongAnswers) {
  TestTimeRig rig(kLetters);
  rig.mirror.Question(kLetters);
  rig.vm.PressChar(kEnter);
  rig.mirror.Feedback();
  rig.mirror.Question(kLetters);
  rig.vm.PressF(2);
  rig.mirror.Feedback();
  rig.mirror.Question(kLetters);
  rig.vm.PressArrow(kUpArrow);
  rig.Go();
  EXPECT_TRUE(HasTextAt(rig.screen(), 3, 3, "Number Of Questions  3 "));
  EXPECT_TRUE(HasTextAt(rig.screen(), 4, 3, "Number Of Correct Answers  0 "));
  // None right of three is shown as 0, unlike the empty row before the first answer.
  EXPECT_TRUE(HasTextAt(rig.screen(), 5, 3, "Your Score  0  %"));
}

TEST(TestTime, F1AtTheAnswerPromptEndsTheTestAtOnce) {
  // F1 is tried at the very first prompt and after two right answers.
  for (int answered : {0, 2}) {
    SCOPED_TRACE(answered);
    TestTimeRig rig(kLetters);
    for (int i = 0; i < answered; ++i) rig.Answer(true);
    // Typed while the first sound plays; the test reads keys only when it asks for an answer,
    // so F1 waits in the buffer behind the answers.
    rig.vm.PressFAt(42, 1);
    // Run is used in place of Go because the lesson has to return by itself here.
    rig.Run([](App& a) { TestTime(a, kLetters); });
    EXPECT_FALSE(rig.vm.KeysLeft());
    // The last thing heard is the end of the symbol: no pause, no new screen.
    const auto& tones = rig.vm.tones();
    // Another question would have added a silence of 40 ticks, and a verdict one of 30.
    EXPECT_EQ(tones.back().duration, 1);
    EXPECT_EQ(tones[tones.size() - 2].duration, 3);
    // Rows 10 and 13 hold the verdict and the correct answer, so blank rows show that F1 was not
    // judged as an answer. The count below shows that it was not counted either.
    EXPECT_TRUE(RowsBlank(rig.screen(), 10, 13, 2, 79));
    EXPECT_TRUE(
        HasTextAt(rig.screen(), 3, 3, "Number Of Questions  " + std::to_string(answered) + " "));
  }
}

}  // namespace
}  // namespace veka
