/*
 * Runs a quiz by ear: each round redraws the screen with the running counts, sounds a random
 * symbol and compares the typed key with its name. The counts live in TestTime and reach the
 * screen only when the next round draws it. F1 in place of an answer ends the quiz.
 */
#include "beginners/test_time.h"

#include <cassert>
#include <string>

#include "beginners/lesson_steps.h"
#include "core/frame.h"
#include "core/score.h"
#include "core/send_symbol.h"
#include "core/symbol_table.h"
#include "core/text_screen.h"

namespace veka {

namespace {

constexpr double kBeforeSoundTicks = 40;
constexpr double kAfterAnswerTicks = 30;
constexpr int kFeedbackRow = 10;
constexpr int kFeedbackCentre = 38;

struct Counts {
  int asked = 0;
  int correct = 0;
};

void DrawQuestionScreen(App& app, const Counts& counts) {
  Services& s = app.services;
  DrawFrame(app);
  s.PrintAt(3, 70, "Test Time");
  s.PrintAt(3, 3, "Number Of Questions " + FormatNumber(counts.asked));
  s.PrintAt(4, 3, "Number Of Correct Answers " + FormatNumber(counts.correct));
  s.PrintAt(16, 24, "Enter The Character Which Makes");
  s.PrintAt(17, 24, "The Following Sound In Morse");
  ShowReturnToMenuPrompt(app);
  s.PrintAt(19, 24, "Note:Test Continues Until You Hit The F1 Key");
  // Before the first question there is no score, and the percentage would have 0 as its whole.
  if (counts.asked == 0) return;
  s.PrintAt(5, 3, "Your Score " + FormatNumber(ScorePercent(counts.correct, counts.asked)) + " %");
}

// Letters count in either case; anything else must be the display name itself.
bool IsAnswer(const KeyToken& key, int symbol) {
  std::string typed = key.bytes();
  // Only a single byte from a to z is raised, so "q" matches "Q" while digits, punctuation and
  // longer tokens are compared unchanged.
  if (typed.size() == 1 && typed[0] >= 'a' && typed[0] <= 'z') {
    typed[0] = static_cast<char>(typed[0] - 'a' + 'A');
  }
  return typed == SymbolName(symbol);
}

void ShowVerdict(App& app, bool right, int symbol) {
  const std::string& text = DrawFeedback(app, right);
  // Half the length, a half going up, so odd lengths lean left of the centre.
  const int half_length = (static_cast<int>(text.size()) + 1) / 2;
  // The dots are not counted in the centring: a text of 12 characters starts at column 38 - 6 =
  // 32.
  app.services.PrintAt(kFeedbackRow, kFeedbackCentre - half_length, text + " ...");
  app.services.PrintAt(13, 30, "The Correct Answer Was " + std::string(SymbolName(symbol)));
}

}  // namespace

void TestTime(App& app, int range) {
  assert(range >= 1 && range < kErrorSymbol);
  Counts counts;
  for (;;) {
    DrawQuestionScreen(app, counts);
    app.services.Pause(kBeforeSoundTicks);
    const int symbol = app.services.Draw(range) + 1;
    SendSymbol(app, symbol);
    // Counted before the key is read, but F1 returns without another redraw, so an unanswered
    // question never lowers the score shown.
    ++counts.asked;
    const KeyToken key = ReadNonEmptyKey(app);
    if (key.IsF1()) return;
    const bool right = IsAnswer(key, symbol);
    ShowVerdict(app, right, symbol);
    if (right) ++counts.correct;
    app.services.Pause(kAfterAnswerTicks);
  }
}

}  // namespace veka
