#include "receiver/text_sending.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/random.h"
#include "core/symbol_table.h"
#include "receiver_test_support.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::SentText;
using testing::MorseHeard;
using testing::TestRig;

// A seed whose first draws make a sending error on the first letter, and the wrong letter drawn.
struct ErrorSeed {
  std::int64_t seed;
  int wrong_letter;
};

ErrorSeed SeedWithErrorOnFirstLetter(bool wrong_letter_is_a) {
  for (std::int64_t seed = 1;; ++seed) {
    Random random(seed);
    if (random.Draw(1000) != 0) continue;
    const int wrong = random.Draw(26) + 1;
    if ((wrong == 1) == wrong_letter_is_a) return {seed, wrong};
  }
}

// A seed with no sending error in the first hundred letters.
std::int64_t SeedWithoutErrors() {
  for (std::int64_t seed = 1;; ++seed) {
    Random random(seed);
    bool clean = true;
    for (int i = 0; i < 100 && clean; ++i) clean = random.Draw(1000) != 0;
    if (clean) return seed;
  }
}

struct Sent {
  std::string echo;
  int polls;
};

Sent SendAndEcho(const std::function<void(App&)>& send, std::int64_t seed) {
  TestRig rig;
  rig.app.services.Reseed(seed);
  SentText echo(rig);
  send(rig.app);
  return {echo.Text(), rig.vm.polls()};
}

TEST(StationSymbols, CharactersMapToSymbolsOrToNothing) {
  const std::pair<char, int> cases[] = {
      {' ', 46}, {'A', 1},  {'K', 11}, {'Z', 26}, {'0', 27}, {'5', 32}, {'9', 36}, {'.', 37},
      {',', 38}, {'?', 39}, {'/', 40}, {'a', 0},  {'#', 0},  {'(', 0},  {'-', 0},  {'\n', 0},
  };
  for (const auto& [c, symbol] : cases) EXPECT_EQ(StationSymbolOf(c), symbol) << "'" << c << "'";
}

TEST(SendText, EndsEveryRepetitionWithABlankUnlessTheTextEndsInOne) {
  struct Case {
    const char* text;
    int count;
    const char* echo;
    int key_checks;
  };
  const Case cases[] = {
      {"K", 1, "K ", 1},
      {"I ", 1, "I ", 2},
      {"CQ", 3, "CQ CQ CQ ", 6},
      {"QRL ?", 1, "QRL ? ", 5},
      {"73 QRZ?", 1, "73 QRZ? ", 7},
      // A character without a symbol is skipped without a key check, and counts as not blank.
      {"A#", 1, "A ", 1},
      {"A #", 1, "A  ", 2},
      {"R R ", 2, "R R R R ", 8},
      {"CQ", 0, "", 0},
      {"", 4, "", 0},
  };
  const std::int64_t seed = SeedWithoutErrors();
  for (const Case& c : cases) {
    const Sent sent = SendAndEcho([&](App& app) { SendText(app, c.text, c.count); }, seed);
    EXPECT_EQ(sent.echo, c.echo) << "\"" << c.text << "\" x" << c.count;
    EXPECT_EQ(sent.polls, c.key_checks) << "\"" << c.text << "\" x" << c.count;
  }
}

TEST(SendText, NothingToSendMakesNoSoundAndReadsNoKeys) {
  for (int count : {0, 3}) {
    TestRig rig;
    SendText(rig.app, count == 0 ? "CQ TEST" : "", count);
    EXPECT_TRUE(rig.vm.tones().empty());
    EXPECT_EQ(rig.vm.polls(), 0);
  }
}

TEST(SendText, ASendingErrorIsAWrongLetterAndErrorBeforeTheRightOne) {
  const ErrorSeed error = SeedWithErrorOnFirstLetter(false);
  const std::string wrong(1, static_cast<char>('A' + error.wrong_letter - 1));
  const Sent sent = SendAndEcho([](App& app) { SendText(app, "A", 1); }, error.seed);
  EXPECT_EQ(sent.echo, wrong + " ERROR A ");

  TestRig rig;
  rig.app.services.Reseed(error.seed);
  SendText(rig.app, "A", 1);
  EXPECT_EQ(MorseHeard(rig.vm.tones(), 1, 3), wrong + "ERRORA");
}

TEST(SendText, AWrongLetterThatHappensToBeRightIsNoError) {
  const ErrorSeed error = SeedWithErrorOnFirstLetter(true);
  EXPECT_EQ(SendAndEcho([](App& app) { SendText(app, "A", 1); }, error.seed).echo, "A ");
}

TEST(SendText, DigitsAndPunctuationAreNeverSentWrongly) {
  // The seed would spoil a letter at once; the digits and marks are sent as they stand.
  const ErrorSeed error = SeedWithErrorOnFirstLetter(false);
  const Sent sent =
      SendAndEcho([](App& app) { SendText(app, "599 5NN 73 , . ? /", 1); }, error.seed);
  const std::string wrong(1, static_cast<char>('A' + error.wrong_letter - 1));
  // The N is the first letter, and the only one spoilt.
  EXPECT_EQ(sent.echo, "599 5" + wrong + " ERROR NN 73 , . ? / ");
}

TEST(SendText, ErrorsComeAboutOncePerThousandLetters) {
  TestRig rig;
  SentText echo(rig);
  const std::string letters = "THEQUICKBROWNFOXJUMPSOVERTHELAZYDOG";
  constexpr int kRepetitions = 600;  // 21000 letters
  SendText(rig.app, letters, kRepetitions);
  int corrections = 0;
  const std::string meant = testing::WithoutCorrections(echo.Text(), &corrections);
  std::string expected;
  for (int i = 0; i < kRepetitions; ++i) expected += letters + " ";
  EXPECT_TRUE(meant == expected) << "the texts differ from character "
                                 << std::mismatch(meant.begin(), meant.end(), expected.begin()).first -
                                        meant.begin();
  // 1 in 1000 draws, less the 1 in 26 where the wrong letter is the right one.
  EXPECT_GE(corrections, 8);
  EXPECT_LE(corrections, 40);
}

TEST(SendCallExchange, CqTestTwiceIsEachCallTwiceWithExtraGapsAndDeBetween) {
  TestRig rig;
  SentText echo(rig);
  SendCallExchange(rig.app, "CQ TEST", "W1AW", 2);
  EXPECT_EQ(echo.Text(), "CQ TEST CQ TEST DE W1AW W1AW ");
  // The blanks are silent; each repetition ends in an extra gap, DE does not.
  const Settings& s = rig.app.settings;
  EXPECT_EQ(MorseHeard(rig.vm.tones(), s.SpaceLength, s.PauseLength),
            "CQTEST_CQTEST_DEW1AW_W1AW_");
}

TEST(SendCallExchange, ThreeRepetitionsSayDeOnceAndNeverMakeErrors) {
  const ErrorSeed error = SeedWithErrorOnFirstLetter(false);
  const Sent sent =
      SendAndEcho([](App& app) { SendCallExchange(app, "K7ABC", "VE3XY", 3); }, error.seed);
  EXPECT_EQ(sent.echo, "K7ABC K7ABC K7ABC DE VE3XY VE3XY VE3XY ");
  EXPECT_EQ(sent.polls, 30);  // one key check per character of the calls
}

TEST(SendCallExchange, CharactersWithoutASymbolGoOutAsBlanks) {
  EXPECT_EQ(SendAndEcho([](App& app) { SendCallExchange(app, "A#B", "C", 1); }, 1).echo,
            "A B DE C ");
}

std::optional<KeyToken> AbandonedBy(TestRig& rig, const std::function<void(App&)>& send) {
  try {
    send(rig.app);
  } catch (const ReceptionAbandoned& abandoned) {
    return abandoned.key();
  }
  return std::nullopt;
}

TEST(KeyCheck, F1F5AndF6StopTheSendingBeforeTheNextSymbol) {
  for (int f : {1, 5, 6}) {
    TestRig rig;
    SentText echo(rig);
    rig.vm.PressFAt(0.5, f);  // while the C's first dah sounds
    const auto key = AbandonedBy(rig, [](App& app) { SendCallExchange(app, "CQ TEST", "W1AW", 2); });
    ASSERT_TRUE(key.has_value()) << "F" << f;
    EXPECT_EQ(key->FunctionKeyNumber(), f);
    EXPECT_EQ(echo.Text(), "C") << "F" << f;
    EXPECT_EQ(MorseHeard(rig.vm.tones(), 1, 3), "C");
  }
}

TEST(KeyCheck, OtherKeysAreReadOnePerSymbolAndThrownAway) {
  TestRig rig;
  SentText echo(rig);
  rig.vm.PressF(2);
  rig.vm.PressF(3);
  rig.vm.PressF(4);
  rig.vm.PressChar('x');
  rig.vm.PressChar(kEnter);
  rig.vm.PressArrow(kUpArrow);
  EXPECT_FALSE(AbandonedBy(rig, [](App& app) { SendText(app, "TNX ES 73", 1); }).has_value());
  EXPECT_EQ(echo.Text(), "TNX ES 73 ");
  EXPECT_FALSE(rig.vm.KeysLeft());
  EXPECT_EQ(rig.app.settings.NoisePitch, 37);
  EXPECT_EQ(rig.app.settings.VisualMode, 0);  // F3 did not open the window
  EXPECT_EQ(rig.app.settings.DisplayCharacters, WordFlag::Yes());  // and F4 did not switch the echo off
}

}  // namespace
}  // namespace veka
