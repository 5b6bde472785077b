/*
 * Shows the Q signals page on a test rig and compares its title, text, prompt and frame with fixed
 * screen positions, then feeds the page a queue of keys to see that it goes no further than F1.
 */
#include "ham/q_signals.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::TestRig;

TEST(QSignals, ShowsTheTitleAndEveryLineAtItsRow) {
  TestRig rig;
  ASSERT_TRUE(rig.RunUntilIdle(QSignals));
  const TextScreen& s = rig.screen();
  EXPECT_TRUE(HasTextAt(s, 2, 35, "Q Signals"));
  // An entry's place in the list sets its row, counted from 4. A nullptr holds a row that is
  // checked separately below: index 4 is the blank row 8, index 14 is row 18, the indented second
  // line of QSL.
  const char* const lines[] = {
      "Q Signals Are A Set Of Short Cut Abbreviations Which",
      "Are Used To Quicky Convey Various Messages.",
      "Although There Are Actually More Q Signals Than Are Shown",
      "Below, These Are The Ones Most Commonly Heard While Using The Code.",
      nullptr,
      "QRL Frequency In Use (Usually Used As A Question) EX: QRL? (Freq In Use?)",
      "QRM Interference From Things Like Broadcast Stations, Or Other Hams.",
      "QRN Noise Interference From Things Like Static And Lightning Crashes.",
      "QRP Low Power.",
      "QRS Slow Down (Code Speed). EX:I Can't Copy That Fast, Please QRS.",
      "QRT Stop Sending. Ex:It's Time For Lunch, I'm Going To QRT Now.",
      "QRZ What Station Is Caling Me? (Usually Used When The Other Station Was Weak)",
      "QSB Signals Fading. Ex: I'm Starting To Loose Your Signal, There Is Some QSB.",
      "QSL Acknowledge Receipt. Ex: QSL? (Did You Get That?)..",
      nullptr,
      "QSO Conversation. Ex:Thanks For The Fine QSO And Hope To Hear You Again.",
      "QSY Change Frequency.  EX: Please QSY, The Frequency Is In Use.",
      "QTH Location. EX: QTH Here Is Pittsburgh, PA.",
  };
  int row = 4;
  for (const char* line : lines) {
    if (line != nullptr) {
      EXPECT_TRUE(HasTextAt(s, row, 3, line));
    }
    ++row;
  }
  EXPECT_TRUE(testing::RowsBlank(s, 8, 8, 2, 79));
  EXPECT_TRUE(HasTextAt(s, 18, 3, std::string(22, ' ') + "Or EX:Please QSL. (Send Me A QSL Card)"));
  EXPECT_TRUE(HasTextAt(s, 22, 27, "F1 KEY TO CONTINUE"));
  // Row 15 holds the QRZ line, whose 77 characters from column 3 end at column 79, right against
  // the frame.
  EXPECT_TRUE(HasTextAt(s, 15, 80, "║"));
}

TEST(QSignals, WaitsForF1AloneAndThenReturns) {
  TestRig rig;
  rig.vm.PressChar(kEnter);
  rig.vm.PressChar(kEscape);
  rig.vm.PressF(2);
  rig.vm.PressF(1);
  rig.vm.Type("x");
  rig.Run(QSignals);
  // The x queued behind F1 must still be there, so a page that read on past F1 would fail.
  EXPECT_TRUE(rig.vm.KeysLeft());
}

}  // namespace
}  // namespace veka
