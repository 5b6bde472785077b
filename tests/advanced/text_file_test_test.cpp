/*
 * Drives TextFileTest from the file-name prompt to the page-end prompt on a virtual machine and
 * checks what was sent, echoed and left unread. A test registers its files and queues its keys on
 * the rig first, then runs the routine, and afterwards reads the tone log and the final screen.
 * Keys tied to a tick are placed late enough to reach the prompt after a page, or early enough to
 * interrupt a line. Small helpers turn the log into counts of pages and sweeps, and screen rows
 * into plain echoes. The last test checks the character mapping on its own.
 */
#include "advanced/text_file_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/frame.h"
#include "sent_symbols.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::LoggedTone;
using testing::SentSymbols;
using testing::TestRig;

// Expected on row 22 from column 1 once a page has gone out, whether the page was full or not.
const char kPageEnd[] = "Finished Sending This Page Of The Text: F1 To Return To Menu, F2 For Next Set";

// Lines "A", "B", "C" ... ended as given.
std::string LetterLines(int count, const std::string& line_end = "\r\n") {
  std::string text;
  // The letters count up from 'A', so 25 lines end at "Y" and more than 26 would run past 'Z'. An
  // empty line_end joins them: five give "ABCDE", which the random-order test uses as its
  // reference.
  for (int i = 0; i < count; ++i) text += std::string(1, static_cast<char>('A' + i)) + line_end;
  return text;
}

// Queues the answer to the file-name prompt. It has to come before the run, and before later keys
// that are queued without a tick, since those are read in the order they were queued.
void Name(TestRig& rig, const std::string& name) {
  rig.vm.Type(name);
  rig.vm.PressChar(kEnter);
}

// For scripts whose keys take the routine to its end. Tests that look at a prompt still waiting
// call RunUntilIdle instead.
void RunTest(TestRig& rig, TextOrder order) {
  rig.Run([order](App& app) { TextFileTest(app, order); });
}

std::string Echo(const TestRig& rig, int row) {
  std::string text = rig.screen().Text(row);
  // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and an empty row reads as "".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Counts pages begun: each page opens with one silence of 40 ticks. The 40 here is a duration,
// while in Sweeps it is a frequency.
int Preparations(const TestRig& rig) {
  return static_cast<int>(std::count_if(rig.vm.tones().begin(), rig.vm.tones().end(),
                                        [](const LoggedTone& t) { return t.IsSilence() && t.duration == 40; }));
}

// Counts finished pages: the tests expect one tone of frequency 40 in the sweep that follows a
// page, and none when F1 cuts the page short.
int Sweeps(const TestRig& rig) {
  return static_cast<int>(std::count_if(rig.vm.tones().begin(), rig.vm.tones().end(),
                                        [](const LoggedTone& t) { return t.frequency == 40; }));
}

TEST(TextFileTest, AsksForTheFileNameOnAFramedScreen) {
  TestRig rig;
  // No Enter follows, so the run stops with the name still being typed and its echo visible after
  // the question mark.
  rig.vm.Type("notes");
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { TextFileTest(app, TextOrder::kAsEntered); }));
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 1, 1, "╔"));
  EXPECT_TRUE(HasTextAt(screen, 10, 10, "Enter The Name Of The Ascii File To Send"));
  EXPECT_TRUE(HasTextAt(screen, 11, 10, "The File Must Be In The Current Sub-Directory."));
  EXPECT_TRUE(HasTextAt(screen, 22, 10, "Use F1 Key To End The Sending Of The File."));
  EXPECT_TRUE(HasTextAt(screen, 14, 10, "? notes"));
}

TEST(TextFileTest, AnEmptyNameOrF1AtThePromptEndsTheTestWithoutOpeningAnything) {
  for (const bool with_f1 : {false, true}) {
    TestRig rig;
    rig.vm.AddFile("", "SHOULD NOT BE SENT\r\n");
    if (with_f1) {
      rig.vm.Type("half");
      rig.vm.PressF(1);
    } else {
      rig.vm.PressChar(kEnter);
    }
    RunTest(rig, TextOrder::kAsEntered);
    // Silences are logged as tones too, so an empty log shows that not even the pause before a
    // page was reached.
    EXPECT_TRUE(rig.vm.tones().empty()) << with_f1;
    EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, 25)) << with_f1;
  }
}

TEST(TextFileTest, AFileThatCannotBeReadIsExplainedOnTheNameScreenUntilF1) {
  struct Case {
    const char* name;
    const char* unreadable_because;  // nullptr: no such file
    const char* shown;
  };
  // With no such file the message is built around the typed name. In the other three cases the
  // reason given by the machine must appear word for word.
  const Case cases[] = {
      {"missing.txt", nullptr, "There is no file named missing.txt"},
      {"letters", "letters is a directory, not a text file", "letters is a directory, not a text file"},
      {"pipe", "pipe is not a regular file", "pipe is not a regular file"},
      {"locked", "you may not read that file", "you may not read that file"},
  };
  for (const Case& c : cases) {
    TestRig rig;
    // Without a reason nothing is registered, which is what makes the name unknown.
    if (c.unreadable_because != nullptr) rig.vm.AddUnreadableFile(c.name, c.unreadable_because);
    Name(rig, c.name);
    ASSERT_TRUE(rig.RunUntilIdle([](App& app) { TextFileTest(app, TextOrder::kAsEntered); })) << c.name;
    const TextScreen& screen = rig.screen();
    EXPECT_TRUE(HasTextAt(screen, 10, 10, "Enter The Name Of The Ascii File To Send")) << c.name;
    EXPECT_TRUE(HasTextAt(screen, 16, 10, c.shown)) << c.name;
    EXPECT_TRUE(HasTextAt(screen, 20, 10, "Hit The F1 Key To Return To The Menu")) << c.name;

    // The first rig stopped while waiting, so a fresh one repeats the entry with keys to follow.
    // "x" and F2 have to be read and ignored; if either left the screen, the later keys would
    // remain and KeysLeft would be true.
    TestRig back;
    if (c.unreadable_because != nullptr) back.vm.AddUnreadableFile(c.name, c.unreadable_because);
    Name(back, c.name);
    back.vm.Type("x");
    back.vm.PressF(2);
    back.vm.PressF(1);
    RunTest(back, TextOrder::kAsEntered);
    EXPECT_FALSE(back.vm.KeysLeft()) << c.name;
    EXPECT_TRUE(back.vm.tones().empty()) << c.name;
  }
}

TEST(TextFileTest, ALongReasonIsBrokenIntoRowsInsideTheFrame) {
  TestRig rig;
  std::string reason;
  // Ten pieces of 14 characters and four of 15 make 200. Columns 10 to 79 hold 70, so the reason
  // needs three rows, 16 to 18.
  for (int i = 0; i < 14; ++i) reason += "reason" + std::to_string(i) + " words ";
  rig.vm.AddUnreadableFile("f", reason);
  Name(rig, "f");
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { TextFileTest(app, TextOrder::kAsEntered); }));
  for (int row = 16; row <= 18; ++row) {
    EXPECT_TRUE(HasTextAt(rig.screen(), row, 80, "║")) << row;
    // A continuation row has to begin with a word at column 10. A blank carried over from the
    // break would push the text one column to the right.
    EXPECT_NE(testing::TextAt(rig.screen(), row, 10, 1), " ") << row;
    EXPECT_TRUE(testing::RowsBlank(rig.screen(), row, row, 2, 9)) << row;
  }
  EXPECT_TRUE(HasTextAt(rig.screen(), 16, 10, "reason0 words reason1"));
}

// Frequency of the text's own tones. The gap test takes any other frequency as belonging to the
// sweep.
constexpr double kPitch = 1000;

// Reading the keyboard between characters never waits, so what is skipped costs no sound time.
TEST(TextFileTest, SkippedCharactersAndEmptySlotsAddNothingToTheGaps) {
  struct Case {
    const char* what;
    std::string text;
    double gap;  // the longest silence between two sounding tones of the text
    // When set, the silence between the last text tone and the first sweep tone is measured as
    // well.
    bool to_the_sweep = false;
  };
  // The cases confined to the text all expect 5, the plain gap between two neighbouring symbols,
  // however much is skipped between them. A skipped character that cost even one tick would raise
  // the figure.
  const Case cases[] = {
      {"a run of marks without a symbol", "E" + std::string(20, '-') + "E\r\n", 5},
      {"blanks, which sound nothing", "T        T\r\n", 5},
      {"empty lines between two lines", "I\r\n\r\n\r\n\r\n\r\nI\r\n", 5},
      {"the empty slots after a last line, then the sweep's pause",
       std::string(8, '\n') + "E\n", 11, true},  // the ninth line: eleven empty slots follow
      {"a line of 255 separators", "E\r\n" + std::string(255, '=') + "\r\nE\r\n", 5},
      {"a binary file", "E" + std::string("\x01\x7f\xff\x80\x1b", 5) + std::string(4000, '\x02') + "E", 5},
  };
  for (const Case& c : cases) {
    TestRig rig;
    rig.vm.AddFile("f", c.text);
    Name(rig, "f");
    // So late that the page is long over, which makes F1 answer the page-end prompt instead of
    // cutting the text short.
    rig.vm.PressFAt(100000, 1);
    RunTest(rig, TextOrder::kAsEntered);
    const std::vector<LoggedTone> sounding = rig.vm.SoundingTones();
    // With fewer than two tones the loop below would have no gap to measure.
    ASSERT_GE(sounding.size(), 2u) << c.what;
    double longest_silence = 0;
    // Between the text's own tones, and once they are over to the sweep's first tone.
    for (std::size_t i = 1; i < sounding.size() && sounding[i - 1].frequency == kPitch; ++i) {
      // Without to_the_sweep the first tone of another pitch ends the measuring. With it that one
      // gap is taken, and the loop condition then stops at the next step because the previous tone
      // is no longer at kPitch.
      if (sounding[i].frequency != kPitch && !c.to_the_sweep) break;
      const LoggedTone& before = sounding[i - 1];
      longest_silence = std::max(longest_silence, sounding[i].start - (before.start + before.duration));
    }
    EXPECT_DOUBLE_EQ(longest_silence, c.gap) << c.what;
  }
}

// Sending never idles: a page of text goes out without a single wait for input, and the
// end-of-page prompt then waits without spinning.
TEST(TextFileTest, SendingAPageNeverWaitsForInput) {
  TestRig rig;
  rig.vm.AddFile("f", LetterLines(20));
  Name(rig, "f");
  // -1 means not yet observed. If no wait ever follows the sweep it stays -1 and the comparison
  // with 0 fails.
  int waits_before_the_sweep = -1;
  rig.vm.ObserveWaits([&] {
    // Taken once, at the first wait after a sweep has been logged. A wait during the page would
    // already have been counted by then and make the value greater than 0.
    if (waits_before_the_sweep < 0 && Sweeps(rig) > 0) waits_before_the_sweep = rig.vm.waits();
  });
  rig.vm.PressFAt(2000, 1);
  RunTest(rig, TextOrder::kAsEntered);
  // The name's keys are there when the prompt asks for them, so nothing waits before the sweep.
  EXPECT_EQ(waits_before_the_sweep, 0);
  EXPECT_GT(rig.vm.waits(), 0);
  // An upper bound on keyboard checks for the page and the long wait until tick 2000. A prompt
  // that kept polling instead of waiting would exceed it.
  EXPECT_LT(rig.vm.polls(), 400);
}

TEST(TextFileTest, APastedFileNameOpensItsFile) {
  TestRig rig;
  const std::string name = "a_rather_long_file_name_here_that_runs_on_and_on_past_the_frame.txt";
  rig.vm.AddFile(name, "EE\r\n");
  // The carriage return at the end of the paste stands in for the Enter key. A shortened name
  // would match no file, and no symbols would be sent.
  rig.vm.Paste(name + "\r");
  rig.vm.PressFAt(1000, 1);
  RunTest(rig, TextOrder::kAsEntered);
  EXPECT_EQ(testing::NamesOf(SentSymbols(rig.vm.tones(), rig.app.settings)), "EE");
}

TEST(TextFileTest, AFileNameTypedWithCharactersBeyondAsciiOpens) {
  TestRig rig;
  rig.vm.AddFile("caf\x82.txt", "T\r\n");  // é in code page 437, as the name was typed
  rig.vm.Type("caf");
  // 130 is 0x82, the byte in the registered name. The name reaches the prompt in three parts, and
  // Name adds the last one together with Enter.
  rig.vm.PressChar(130);
  Name(rig, ".txt");
  rig.vm.PressFAt(1000, 1);
  RunTest(rig, TextOrder::kAsEntered);
  EXPECT_EQ(testing::NamesOf(SentSymbols(rig.vm.tones(), rig.app.settings)), "T");
}

TEST(TextFileTest, AFileOfTwentyLinesIsOnePageAndF2ThenReturns) {
  TestRig rig;
  rig.vm.AddFile("twenty", LetterLines(20));
  Name(rig, "twenty");
  // Twenty lines fill the page exactly, so F2 finds nothing more to send. One preparation and one
  // sweep below show that no empty second page was started.
  rig.vm.PressFAt(1500, 2);
  RunTest(rig, TextOrder::kAsEntered);
  EXPECT_EQ(testing::NamesOf(SentSymbols(rig.vm.tones(), rig.app.settings)), "ABCDEFGHIJKLMNOPQRST");
  for (int row = 1; row <= 20; ++row) {
    EXPECT_EQ(Echo(rig, row), std::string(1, static_cast<char>('A' + row - 1))) << row;
  }
  EXPECT_TRUE(HasTextAt(rig.screen(), 22, 1, kPageEnd));
  EXPECT_EQ(Preparations(rig), 1);
  EXPECT_EQ(Sweeps(rig), 1);
  EXPECT_FALSE(rig.vm.KeysLeft());
}

TEST(TextFileTest, AFileOfTwentyFiveLinesIsAFullPageThenFiveAndEitherKeyEndsTheSecond) {
  for (const int last_key : {1, 2}) {
    TestRig rig;
    rig.vm.AddFile("long", LetterLines(25));
    Name(rig, "long");
    rig.vm.PressFAt(1500, 2);
    rig.vm.PressFAt(2500, last_key);
    RunTest(rig, TextOrder::kAsEntered);
    EXPECT_EQ(testing::NamesOf(SentSymbols(rig.vm.tones(), rig.app.settings)), "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(Preparations(rig), 2);
    EXPECT_EQ(Sweeps(rig), 2);
    for (int row = 1; row <= 5; ++row) {
      EXPECT_EQ(Echo(rig, row), std::string(1, static_cast<char>('U' + row - 1))) << row;
    }
    // Rows 6 to 20 held F to T on the first page, so blanks here show that the screen was cleared
    // between pages.
    EXPECT_TRUE(testing::RowsBlank(rig.screen(), 6, 21));
    EXPECT_TRUE(HasTextAt(rig.screen(), 22, 1, kPageEnd));
    EXPECT_FALSE(rig.vm.KeysLeft());
  }
}

TEST(TextFileTest, F1AfterAFullPageEndsTheTestAndOtherKeysWaitThere) {
  TestRig rig;
  rig.vm.AddFile("long", LetterLines(25));
  Name(rig, "long");
  // Enter, F3 and "n" come due one after another at the prompt. The clock reaching 1530 shows that
  // none of them ended it, and the single preparation shows that none of them started the next
  // page.
  rig.vm.PressAt(1500, KeyToken::Char(kEnter));
  rig.vm.PressAt(1510, KeyToken::FunctionKey(3));
  rig.vm.PressAt(1520, KeyToken::Char('n'));
  rig.vm.PressFAt(1530, 1);
  RunTest(rig, TextOrder::kAsEntered);
  EXPECT_EQ(Preparations(rig), 1);
  EXPECT_GE(rig.vm.now(), 1530);
}

TEST(TextFileTest, RandomOrderSendsEverySlotOnceWithTheEmptyOnesAsEmptyRows) {
  // Five lines leave fifteen of the twenty slots empty, while twenty leave none.
  for (const int lines : {5, 20}) {
    TestRig rig;
    rig.vm.AddFile("mixed", LetterLines(lines));
    Name(rig, "mixed");
    rig.vm.PressFAt(1500, 1);
    RunTest(rig, TextOrder::kRandomOrder);
    std::string rows_in_order;
    std::vector<int> filled_rows;
    for (int row = 1; row <= 20; ++row) {
      const std::string echo = Echo(rig, row);
      if (echo.empty()) continue;
      rows_in_order += echo;
      filled_rows.push_back(row);
    }
    // A sorted copy shows that each line went out exactly once. rows_in_order keeps the screen
    // order for the comparison with the symbols sent.
    std::string sorted = rows_in_order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, LetterLines(lines, "")) << lines;
    EXPECT_EQ(testing::NamesOf(SentSymbols(rig.vm.tones(), rig.app.settings)), rows_in_order) << lines;
    // With this seed the lines are neither in file order nor packed at the top.
    EXPECT_NE(rows_in_order, LetterLines(lines, "")) << lines;
    if (lines < 20) {
      // Five lines packed at the top would end on row 5, so a later last row means that empty
      // slots were shuffled in among them.
      EXPECT_GT(filled_rows.back(), lines) << lines;
    }
    EXPECT_TRUE(HasTextAt(rig.screen(), 22, 1, kPageEnd));
  }
}

TEST(TextFileTest, ALineOfThreeHundredCharactersIsSentAs255AndThen45) {
  TestRig rig;
  // The first piece of 255 takes three rows of 80 and 15 columns of a fourth. The other 45 start a
  // row of their own, and the next line follows on row 6. In symbols that is 255 + 45 + 1 = 301.
  rig.vm.AddFile("wide", std::string(255, 'E') + std::string(45, 'T') + "\r\nI\r\n");
  Name(rig, "wide");
  rig.vm.PressFAt(5000, 1);
  RunTest(rig, TextOrder::kAsEntered);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(Echo(rig, row), std::string(80, 'E')) << row;
  EXPECT_EQ(Echo(rig, 4), std::string(15, 'E'));
  EXPECT_EQ(Echo(rig, 5), std::string(45, 'T'));
  EXPECT_EQ(Echo(rig, 6), "I");
  EXPECT_EQ(SentSymbols(rig.vm.tones(), rig.app.settings).size(), 301u);
}

TEST(TextFileTest, SendsWhatHasASymbolAndSkipsTheRest) {
  struct Case {
    std::string line;
    std::string echo;
  };
  // Skipped characters close up without leaving a blank, and "(AR)" in a file is sent as the two
  // letters A and R, not as one sign. The empty line still takes a row, so case i is always echoed
  // on row i + 1.
  const std::vector<Case> cases = {
      {"Hello, World?", "HELLO, WORLD?"},
      {"it's-a\ttab!", "ITSATAB"},
      {"0123 456789./", "0123 456789./"},
      {"\xff\x80z\x01(AR)", "ZAR"},
      {"", ""},
      {"x", "X"},
  };
  std::string file;
  for (const Case& c : cases) file += c.line + "\r\n";
  TestRig rig;
  rig.vm.AddFile("mixed.txt", file);
  Name(rig, "mixed.txt");
  rig.vm.PressFAt(2000, 1);
  RunTest(rig, TextOrder::kAsEntered);
  std::string all;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Echo(rig, static_cast<int>(i) + 1), cases[i].echo) << "line " << i + 1;
    for (char c : cases[i].echo) {
      // Blanks are echoed but make no sound, so they are left out of what the tone log should
      // contain.
      if (c != ' ') all += c;
    }
  }
  EXPECT_EQ(testing::NamesOf(SentSymbols(rig.vm.tones(), rig.app.settings)), all);
}

TEST(TextFileTest, HelloWorldSendsItsThirteenSymbolsWithTheBlankSilent) {
  TestRig rig;
  // The only line has no line end, so this also covers a last line closed by the end of the file.
  rig.vm.AddFile("hello", "Hello, World?");
  Name(rig, "hello");
  rig.vm.PressFAt(2000, 1);
  RunTest(rig, TextOrder::kAsEntered);
  EXPECT_EQ(SentSymbols(rig.vm.tones(), rig.app.settings),
            (std::vector<int>{8, 5, 12, 12, 15, 38, 23, 15, 18, 12, 4, 39}));
  // The blank costs no time: the comma and the W are one symbol gap apart.
  const std::vector<double> ends = testing::SymbolEndTimes(rig.vm.tones(), rig.app.settings);
  const auto sounding = rig.vm.SoundingTones();
  // ends[5] belongs to the comma, sixth of the twelve sounding symbols. The first tone that starts
  // after it opens the W.
  const auto w = std::find_if(sounding.begin(), sounding.end(), [&](const LoggedTone& t) { return t.start > ends[5]; });
  ASSERT_NE(w, sounding.end());
  EXPECT_DOUBLE_EQ(w->start, ends[5] + 1);
}

TEST(TextFileTest, ReadsLinesEndedByCrLfByCrAndByLfAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;
  };
  // Only a CR directly followed by LF counts as one end. In "LF CR" the LF closes ONE and the CR
  // closes an empty line, which moves TWO to row 3.
  const std::vector<Case> cases = {
      {"CR LF", "ONE\r\nTWO\r\n", {"ONE", "TWO"}},
      {"CR", "ONE\rTWO\r", {"ONE", "TWO"}},
      {"LF", "ONE\nTWO\n", {"ONE", "TWO"}},
      {"mixed", "ONE\r\n\r\nTWO\rSIX\nTEN", {"ONE", "", "TWO", "SIX", "TEN"}},
      {"LF CR", "ONE\n\rTWO", {"ONE", "", "TWO"}},
  };
  for (const Case& c : cases) {
    TestRig rig;
    rig.vm.AddFile("ends", c.bytes);
    Name(rig, "ends");
    rig.vm.PressFAt(1500, 2);
    RunTest(rig, TextOrder::kAsEntered);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Echo(rig, static_cast<int>(i) + 1), c.rows[i]) << c.name << " row " << i + 1;
    }
    EXPECT_TRUE(testing::RowsBlank(rig.screen(), static_cast<int>(c.rows.size()) + 1, 21)) << c.name;
  }
}

TEST(TextFileTest, AnEmptyFileReturnsWithoutAPage) {
  TestRig rig;
  rig.vm.AddFile("empty", "");
  Name(rig, "empty");
  // No key is queued after the name, so the routine has to return without asking for anything.
  RunTest(rig, TextOrder::kAsEntered);
  EXPECT_TRUE(rig.vm.tones().empty());
}

TEST(TextFileTest, F1InTheMiddleOfALineEndsTheTestAtOnce) {
  for (const TextOrder order : {TextOrder::kAsEntered, TextOrder::kRandomOrder}) {
    TestRig rig;
    rig.vm.AddFile("paris", std::string(20, 'M') + "\r\n" + LetterLines(24));
    Name(rig, "paris");
    // 41 ticks are the opening pause, 40 + 1. The half tick keeps the press clear of the whole
    // ticks on which tones begin and end.
    const double pressed = 41 + 30.5;  // a few symbols into the first line
    rig.vm.PressFAt(pressed, 1);
    RunTest(rig, order);
    EXPECT_FALSE(rig.vm.KeysLeft());
    const std::vector<double> ends = testing::SymbolEndTimes(rig.vm.tones(), rig.app.settings);
    const auto first_end_after = std::find_if(ends.begin(), ends.end(), [&](double end) { return end >= pressed; });
    ASSERT_NE(first_end_after, ends.end());
    // The first symbol to end at or after the press has to be the last one in the log: it is
    // completed and nothing follows it.
    EXPECT_EQ(first_end_after, ends.end() - 1) << "a symbol was sent after the one under way";
    for (const LoggedTone& t : rig.vm.SoundingTones()) EXPECT_EQ(t.frequency, 1000) << "no sweep";
    EXPECT_TRUE(testing::RowsBlank(rig.screen(), 1, 25));
    EXPECT_EQ(Preparations(rig), 1);
  }
}

TEST(TextFileTest, TheEchoOfAPageIsPreparedOnAClearScreen) {
  TestRig rig;
  // Switched on before the run because the screens are captured as the tones are played.
  // tone_screens()[i] then belongs to tones()[i].
  rig.vm.SnapshotScreensAtTones(true);
  rig.vm.AddFile("one", "E\r\n");
  Name(rig, "one");
  rig.vm.PressFAt(500, 1);
  RunTest(rig, TextOrder::kAsEntered);
  ASSERT_GE(rig.vm.tone_screens().size(), 3u);
  EXPECT_EQ(testing::Timeline({rig.vm.tones()[0], rig.vm.tones()[1]}), "-x40 -x1");
  const TextScreen& preparing = rig.vm.tone_screens()[0];
  EXPECT_TRUE(HasTextAt(preparing, 10, 20, "Prepare To Copy The Previously Entered Text"));
  EXPECT_TRUE(testing::RowsBlank(preparing, 1, 9));
  // Tones 0 and 1 are the opening silence, so tone 2 is the first sound of the E. Its echo is
  // already on row 1 by then.
  const TextScreen& sending = rig.vm.tone_screens()[2];
  EXPECT_TRUE(HasTextAt(sending, 1, 1, "E "));
  EXPECT_TRUE(testing::RowsBlank(sending, 2, 25));
}

TEST(TextFileTest, MapsFileCharactersToSymbols) {
  struct Case {
    char c;
    int symbol;
  };
  // Letters of either case give 1 to 26, digits 27 to 36, the four marks 37 to 40 and the blank
  // 46; 0 means no symbol. '@', '[', '`' and '{' sit just outside the letter ranges, and 0xC1 and
  // 0xE1 are 'A' and 'a' with the top bit set, so sloppy bounds or a dropped bit would show.
  const Case cases[] = {{'A', 1}, {'a', 1}, {'Z', 26}, {'z', 26}, {'0', 27}, {'9', 36}, {'.', 37},
                        {',', 38}, {'?', 39}, {'/', 40}, {' ', 46}, {'-', 0}, {'!', 0}, {'\'', 0},
                        {'\t', 0}, {'(', 0}, {'@', 0}, {'[', 0}, {'`', 0}, {'{', 0},
                        {static_cast<char>(0xC1), 0}, {static_cast<char>(0xE1), 0}, {'\0', 0}};
  for (const Case& c : cases) EXPECT_EQ(SymbolOfTextChar(c.c), c.symbol) << static_cast<int>(c.c);
}

}  // namespace
}  // namespace veka
