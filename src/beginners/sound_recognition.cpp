#include "beginners/sound_recognition.h"

#include <string>

#include "beginners/lesson_steps.h"
#include "core/frame.h"
#include "core/keyer.h"
#include "core/score.h"
#include "core/text_screen.h"

namespace veka {

namespace {

constexpr int kLevels = 25;
constexpr int kLevelsPerDahLength = 5;
constexpr double kLongestDah = 6;
constexpr double kFirstLevelSpace = 25;
constexpr int kRepetitions = 3;
constexpr int kPassMark = 85;

constexpr int kPromptRow = 20;
constexpr int kPromptColumn = 21;
constexpr int kFeedbackRow = 17;
constexpr int kFeedbackCentre = 40;
constexpr int kCompareRow = 10;
constexpr int kCompareColumn = 39;
constexpr int kCountLastDigitColumn = 37;

enum class Sound { kDit = 1, kDah = 2 };

// Hands the keyer back as the user left it, whichever way the lesson ends.
class KeyerLoan {
 public:
  explicit KeyerLoan(Settings& settings) : settings_(settings), saved_(SaveKeyer(settings)) {}
  ~KeyerLoan() { RestoreKeyer(settings_, saved_); }
  KeyerLoan(const KeyerLoan&) = delete;
  KeyerLoan& operator=(const KeyerLoan&) = delete;

 private:
  Settings& settings_;
  const KeyerSettings saved_;
};

struct LessonState {
  int level = 0;
  int correct = 0;
  int wrong = 0;
  Sound sound = Sound::kDit;
  bool replay_request = false;
};

// The dah shortens every five levels and the space after each element every level, so the two
// sounds grow harder to tell apart.
void SetLevelTimings(Settings& s, int level) {
  s.DitLength = 1;
  s.DahLength = kLongestDah - (level - 1) / kLevelsPerDahLength;
  s.SpaceLength = kFirstLevelSpace - (level - 1);
}

// Plays a sound three times; true when F1 came before one of them.
bool PlayThreeTimes(App& app, Sound sound) {
  for (int i = 0; i < kRepetitions; ++i) {
    if (F1Check(app)) return true;
    if (sound == Sound::kDit) {
      PlayDit(app);
    } else {
      PlayDah(app);
    }
  }
  return false;
}

void DrawLevelScreen(App& app, int level) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(3, 35, "Lesson # 2");
  s.PrintAt(4, 31, "Sound Recognition");
  s.PrintAt(6, 30, "Test Level " + FormatNumber(level) + " Of 25");
  s.PrintAt(10, 20, "Enter 1 If The Sound Is A Dit");
  s.PrintAt(11, 20, "      2 If The Sound Is A Dah");
  s.PrintAt(12, 20, "      3 To Hear The Sound Again");
  s.PrintAt(13, 20, "      4 To Hear Both A Dit And A Dah");
  ShowReturnToMenuPrompt(app);
}

// A dit three times, then a dah three times; true when F1 ended it.
bool CompareBothSounds(App& app) {
  DrawFrame(app);
  app.services.PrintAt(kCompareRow, kCompareColumn, "DIT");
  if (PlayThreeTimes(app, Sound::kDit)) return true;
  LessonPause(app);
  app.services.PrintAt(kCompareRow, kCompareColumn, "DAH");
  if (PlayThreeTimes(app, Sound::kDah)) return true;
  LessonPause(app);
  return false;
}

void JudgeAnswer(App& app, LessonState& state, Sound answer) {
  const bool right = answer == state.sound;
  const std::string& text = DrawFeedback(app, right);
  // Half the length, a half going up, so odd lengths lean left of the centre.
  const int half_length = (static_cast<int>(text.size()) + 1) / 2;
  app.services.PrintAt(kFeedbackRow, kFeedbackCentre - half_length, text);
  LessonPause(app);
  ++(right ? state.correct : state.wrong);
}

enum class Step { kNextLevel, kRedrawLevel, kLeave };

// Asks until an answer comes; "3" and "4" hear the sounds again without counting.
Step AskForAnswer(App& app, LessonState& state) {
  for (;;) {
    app.services.PrintAt(kPromptRow, kPromptColumn, "Enter Your Selection (1,2,3, Or 4)");
    const KeyToken key = ReadNonEmptyKey(app);
    if (key.IsF1()) return Step::kLeave;
    if (key.IsChar('1') || key.IsChar('2')) {
      JudgeAnswer(app, state, key.IsChar('1') ? Sound::kDit : Sound::kDah);
      return Step::kNextLevel;
    }
    if (key.IsChar('3')) {
      if (PlayThreeTimes(app, state.sound)) return Step::kLeave;
    } else if (key.IsChar('4')) {
      if (CompareBothSounds(app)) return Step::kLeave;
      state.replay_request = true;
      return Step::kRedrawLevel;
    }
  }
}

// One level, started over on a fresh screen with the same sound after a "4".
Step PlayLevel(App& app, LessonState& state) {
  for (;;) {
    DrawLevelScreen(app, state.level);
    if (state.level == 1) LessonPause(app);
    if (!state.replay_request) state.sound = app.services.Draw(2) == 0 ? Sound::kDit : Sound::kDah;
    state.replay_request = false;
    if (PlayThreeTimes(app, state.sound)) return Step::kLeave;
    const Step step = AskForAnswer(app, state);
    if (step != Step::kRedrawLevel) return step;
  }
}

// A count printed so that its last digit stands in the same column whatever its length.
void PrintCountLine(App& app, int row, int count, const char* what) {
  const std::string number = FormatNumber(count);
  const int leading_blank_and_digits = static_cast<int>(number.size()) - 1;
  app.services.PrintAt(row, kCountLastDigitColumn + 1 - leading_blank_and_digits, number + what);
}

void ShowResult(App& app, const LessonState& state) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(5, 10, "You Had Answered");
  PrintCountLine(app, 5, state.correct, " Correct");
  PrintCountLine(app, 6, state.wrong, " Incorrect");
  const double score = ScorePercent(state.correct, kLevels);
  s.PrintAt(10, 30, "Your Scrore Was " + FormatNumber(score) + " %");
  if (score < kPassMark) {
    s.PrintAt(15, 22, "You Should Repeat This Lesson Before");
    s.PrintAt(16, 25, "Going On To The Next One.");
  } else {
    s.PrintAt(15, 20, "You Should Continue To The Next Lesson.");
  }
  for (;;) {
    ShowReturnToMenuPrompt(app);
    if (ReadNonEmptyKey(app).IsF1()) return;
  }
}

}  // namespace

void SoundRecognition(App& app) {
  const KeyerLoan loan(app.settings);
  LessonState state;
  for (state.level = 1; state.level <= kLevels; ++state.level) {
    SetLevelTimings(app.settings, state.level);
    if (PlayLevel(app, state) == Step::kLeave) return;
  }
  ShowResult(app, state);
}

}  // namespace veka
