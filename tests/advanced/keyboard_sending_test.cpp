/*
 * Types keys into the keyboard sending screen at chosen virtual times and reads back what was sent
 * from the tone log, beside the echo on the screen. F1 ends the exercise, so every test that uses
 * Run queues one, while the instruction screen is read by running until idle. The later tests
 * cover keys that arrive during a sound, a long paste and the limit on held keys.
 */
#include "advanced/keyboard_sending.h"

#include <gtest/gtest.h>

#include <vector>

#include "sent_symbols.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::SentSymbols;
using testing::TestRig;

// Decoding needs the rig's own settings, because pitch and element lengths decide what counts as a
// dit or a dah.
std::vector<int> Sent(const TestRig& rig) { return SentSymbols(rig.vm.tones(), rig.app.settings); }

TEST(KeyboardSending, ShowsTheInstructionsUntilTheFirstKey) {
  TestRig rig;
  ASSERT_TRUE(rig.RunUntilIdle(KeyboardSending));
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(screen, 10, 10, "You May Begin To Enter The Characters That You Wish To Hear"));
  EXPECT_TRUE(HasTextAt(screen, 15, 22, "Hit The F1 Key To Return To The Menu"));
}

TEST(KeyboardSending, TheFirstKeyClearsTheScreenAndIsItselfSent) {
  TestRig rig;
  rig.vm.Type("e");
  rig.vm.PressF(1);
  rig.Run(KeyboardSending);
  EXPECT_EQ(Sent(rig), (std::vector<int>{5}));
  // The blank after the E shows that nothing of the instruction frame is left beside it.
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "E "));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 2, 25));
}

TEST(KeyboardSending, FirstKeyF1ReturnsWithoutASound) {
  TestRig rig;
  rig.vm.PressF(1);
  rig.Run(KeyboardSending);
  EXPECT_TRUE(rig.vm.tones().empty());
}

TEST(KeyboardSending, LowerCaseSoundsAndEchoesAsTheCapital) {
  TestRig rig;
  rig.vm.Type("aAzZ");
  rig.vm.PressF(1);
  rig.Run(KeyboardSending);
  EXPECT_EQ(Sent(rig), (std::vector<int>{1, 1, 26, 26}));
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "AAZZ "));
}

TEST(KeyboardSending, DigitsAndTheFourMarksAreSent) {
  TestRig rig;
  rig.vm.Type("0.,?/9");
  rig.vm.PressF(1);
  rig.Run(KeyboardSending);
  // Digits follow the letters, so 0 is 27 and 9 is 27 + 9 = 36; the four marks take 37 to 40.
  EXPECT_EQ(Sent(rig), (std::vector<int>{27, 37, 38, 39, 40, 36}));
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "0.,?/9 "));
}

TEST(KeyboardSending, KeysWithoutASymbolSendAndShowNothingAndCostNoTime) {
  TestRig rig;
  rig.vm.Type("E");
  // These keys stand between an E and a T, so a stray sound or a delay would show up in the
  // timeline between the two.
  rig.vm.Type(" ()-!'=+");
  for (unsigned char c : {kEnter, kEscape, kBackspace, kTab}) rig.vm.PressChar(c);
  for (int f = 2; f <= 10; ++f) rig.vm.PressF(f);
  for (unsigned char scan : {kUpArrow, kDownArrow, kLeftArrow, kRightArrow, kHomeKey, kDeleteKey}) {
    rig.vm.PressArrow(scan);
  }
  rig.vm.PressChar(0xC4);  // a code page 437 line character
  rig.vm.Type("T");
  rig.vm.PressF(1);
  rig.Run(KeyboardSending);
  EXPECT_EQ(Sent(rig), (std::vector<int>{5, 20}));
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "ET "));
  // E's tone, its element space, the pause and the closing tick, then straight into T.
  EXPECT_EQ(testing::Timeline(rig.vm.tones()), "1000x1 -x1 -x3 -x1 1000x3 -x1 -x3 -x1");
}

TEST(KeyboardSending, KeysTypedWhileASymbolSoundsAreSentAfterItInOrder) {
  TestRig rig;
  rig.vm.PressAt(0, KeyToken::Char('S'));
  // The first S lasts 10 ticks: three dits with their spaces make 6, then the pause of 3 and the
  // closing 1. The other keys, F1 included, all arrive within it, and F1 still waits its turn
  // behind them.
  rig.vm.PressAt(1.5, KeyToken::Char('O'));
  rig.vm.PressAt(2.5, KeyToken::Char('S'));
  rig.vm.PressFAt(3.5, 1);
  rig.Run(KeyboardSending);
  EXPECT_EQ(Sent(rig), (std::vector<int>{19, 15, 19}));
  EXPECT_TRUE(HasTextAt(rig.screen(), 1, 1, "SOS "));
  const auto& tones = rig.vm.tones();
  for (std::size_t i = 1; i < tones.size(); ++i) {
    // Each tone starts exactly where the one before ended, so fetching a held key adds no gap.
    EXPECT_DOUBLE_EQ(tones[i].start, tones[i - 1].start + tones[i - 1].duration) << "tone " << i;
  }
}

TEST(KeyboardSending, APasteIsSentToItsEndAndF1StillStopsIt) {
  const std::string paragraph = [] {
    std::string text;
    while (text.size() < 300) text += "CQ CQ DE QQ0Z ";
    return text.substr(0, 300);
  }();
  TestRig whole;
  whole.vm.Type("E");
  whole.vm.Paste(paragraph);
  // Set far beyond the end of the paste, so that F1 cannot cut it short.
  whole.vm.PressFAt(100000, 1);
  whole.Run(KeyboardSending);
  std::string expected = "E";
  for (char c : paragraph) {
    // A space has no symbol and is passed over without a sound, so it is left out of the expected
    // names.
    if (c != ' ') expected += c;
  }
  EXPECT_EQ(testing::NamesOf(Sent(whole)), expected);

  TestRig stopped;
  stopped.vm.Type("E");
  stopped.vm.Paste(paragraph);
  stopped.vm.PressFAt(200, 1);
  stopped.Run(KeyboardSending);
  const double stopped_at = stopped.vm.now();
  // The longest symbol in this text is 0: five dahs with their spaces take 20 ticks, the pause and
  // closing tick 4 more, so 40 leaves room.
  EXPECT_LT(stopped_at, 200 + 40) << "F1 waits at most for the symbol that sounds";
  EXPECT_LT(Sent(stopped).size(), expected.size());
}

TEST(KeyboardSending, KeysTypedWhileBusyAreHeldUpToFifteenAsOnThePc) {
  TestRig rig;
  rig.vm.Type("T");
  // All thirty arrive while the T still sounds. Fifteen are held and sent after it; the rest are
  // lost.
  for (int i = 0; i < 30; ++i) rig.vm.PressAt(0.5, KeyToken::Char('E'));
  rig.vm.PressFAt(1000, 1);
  rig.Run(KeyboardSending);
  EXPECT_EQ(testing::NamesOf(Sent(rig)), "T" + std::string(15, 'E'));
}

TEST(KeyboardSending, WithTheDisplayOffTheScreenStaysEmptyWhileTheSoundsPlay) {
  TestRig rig;
  rig.app.settings.DisplayCharacters = WordFlag::No();
  rig.vm.Type("Morse 73");
  rig.vm.PressF(1);
  rig.Run(KeyboardSending);
  EXPECT_EQ(Sent(rig), (std::vector<int>{13, 15, 18, 19, 5, 34, 30}));
  EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, 25));
}

// The characters @, [, ` and { are the direct neighbours of A, Z, a and z, so a range check that
// is off by one fails here. An extended key carrying the code of 'A' must not pass for the letter.
TEST(KeyboardSending, MapsKeysToSymbols) {
  struct Case {
    KeyToken key;
    int symbol;
  };
  const Case cases[] = {
      {KeyToken::Char('A'), 1},  {KeyToken::Char('z'), 26},   {KeyToken::Char('0'), 27},
      {KeyToken::Char('9'), 36}, {KeyToken::Char('/'), 40},   {KeyToken::Char(' '), 0},
      {KeyToken::Char('@'), 0},  {KeyToken::Char('['), 0},    {KeyToken::Char('`'), 0},
      {KeyToken::Char('{'), 0},  {KeyToken::FunctionKey(1), 0}, {KeyToken::Extended('A'), 0},
      {KeyToken(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SymbolOfKey(c.key), c.symbol) << "key " << c.key.First();
  }
}

}  // namespace
}  // namespace veka
