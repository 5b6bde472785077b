/*
 * Drives KeyDecoder with characters or raw bytes at made-up times and compares the keys it gives,
 * written out as short text. Most cases are table rows that Decode plays through a fresh decoder:
 * the clock advances, the characters go in, the clock advances again, and a last Advance settles
 * or keeps what is pending. The byte cases go through FeedBytes instead and also tell the decoder
 * when the terminal is empty. Separate tests cover the deadline, the held modifiers and locks of
 * the kitty protocol, the answers to queries, and pseudo-random input.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/machine.h"

namespace veka {
namespace {

using std::chrono::milliseconds;
using Time = KeyDecoder::Time;

// Times are counted from a fixed zero, so no test sleeps and limits can be hit to the millisecond.
Time At(int ms) { return Time{} + milliseconds(ms); }

// Characters arriving together at one moment, and the decoder told the time afterwards.
struct Burst {
  // Bursts are listed in rising time, since they are played in list order without sorting.
  int at_ms;
  std::u32string text;
};

// A readable name for each token: "a", "F1", "Up", "^M", "Esc", "<0 83>".
std::string Describe(const KeyToken& key) {
  // Zero means no function key. This check comes first so that a function key gets its short name
  // whatever form its token has.
  if (const int f = key.FunctionKeyNumber(); f != 0) return "F" + std::to_string(f);
  if (key.IsExtended()) {
    switch (key.ScanCode()) {
      case kUpArrow: return "Up";
      case kDownArrow: return "Down";
      case kLeftArrow: return "Left";
      case kRightArrow: return "Right";
      case kHomeKey: return "Home";
      case kEndKey: return "End";
      case kPageUpKey: return "PgUp";
      case kPageDownKey: return "PgDn";
      case kInsertKey: return "Ins";
      case kDeleteKey: return "Del";
      default: return "<0 " + std::to_string(key.ScanCode()) + ">";
    }
  }
  const int c = key.First();
  // Must come before the control characters: Escape is 27, and 27 + 64 would print it as "^[".
  if (c == kEscape) return "Esc";
  // Adding 64 gives the letter typed with Ctrl: 13 + 64 = 77 is M, so Enter reads "^M".
  if (c < 32) return "^" + std::string(1, static_cast<char>(c + 64));
  if (c >= 32 && c < 127) return std::string(1, static_cast<char>(c));
  return "<" + std::to_string(c) + ">";
}

// Pasted keys are marked with a leading '+'.
std::string Describe(const std::vector<DecodedKey>& keys) {
  std::string text;
  for (const DecodedKey& key : keys) {
    // The separator depends on text being non-empty, so no keys give "" and there is no leading
    // space. A typed space stands between two separators: Z, space, 9 reads as "Z   9" with three
    // spaces.
    text += (text.empty() ? "" : " ") + std::string(key.pasted ? "+" : "") + Describe(key.token);
  }
  return text;
}

// The clock moves to the burst's time before its characters are fed, so that whatever ran out in
// the meantime is settled first and comes out ahead of the new keys. The final Advance decides the
// fate of a pending Escape: with finally_ms at 1000 it is still held, at 1001 it is delivered.
std::string Decode(const std::vector<Burst>& bursts, int finally_ms) {
  KeyDecoder decoder;
  std::vector<KeyToken> keys;
  for (const Burst& burst : bursts) {
    decoder.Advance(At(burst.at_ms));
    for (char32_t c : burst.text) decoder.Feed(c, At(burst.at_ms));
    decoder.Advance(At(burst.at_ms));
  }
  decoder.Advance(At(finally_ms));
  return Describe(decoder.TakeKeys());
}

struct DecoderCase {
  const char* what;
  std::vector<Burst> bursts;
  // The last clock reading before the keys are taken; no row sets it earlier than its last burst.
  int finally_ms;
  const char* expected;
};

// The fixture holds no state. Each table below is attached to the one test body by its own
// INSTANTIATE line, and each row runs as a separate test with a new decoder.
class DecoderTable : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(DecoderTable, GivesThePcTokens) {
  const DecoderCase& c = GetParam();
  EXPECT_EQ(Decode(c.bursts, c.finally_ms), c.expected) << c.what;
}

// The NUL row builds its string by count, because a literal starting with a zero would convert to
// an empty string.
const DecoderCase kPlainKeys[] = {
    {"printable ASCII is itself", {{0, U"aZ 9~"}}, 0, "a Z   9 ~"},
    {"Enter arrives as 13 with nonl, Tab as 9", {{0, U"\r\t"}}, 0, "^M ^I"},
    {"Backspace is 8 from DEL and from ^H", {{0, U"\x7f\b"}}, 0, "^H ^H"},
    {"other control characters stay themselves", {{0, U"\x01\x0b\n"}}, 0, "^A ^K ^J"},
    {"characters of code page 437 beyond ASCII give their codes as characters, never F1 or F2",
     {{0, U"\u00e0\u00e5\u00e9\u00a3\u2500"}}, 0, "<133> <134> <130> <156> <196>"},
    {"characters the PC did not have give nothing", {{0, U"\u0085\u008e\u00c3\u20ac\u4e2d" U"x"}}, 0, "x"},
    {"a NUL is dropped", {{0, std::u32string(1, U'\0') + U"q"}}, 0, "q"},
};
INSTANTIATE_TEST_SUITE_P(PlainKeys, DecoderTable, ::testing::ValuesIn(kPlainKeys));

// The window for a digit includes its last millisecond: at 1000 the 9 still makes F9, at 1001 it
// gives Esc and 9. Only a digit can join the Escape, so any other key releases it at once, ahead
// of itself. Literals such as U"\x1b" U"5" are split because \x would otherwise take the 5 as one
// more hex digit.
const DecoderCase kEscapeDigit[] = {
    {"Escape then 1 soon after is F1", {{0, U"\x1b"}, {400, U"1"}}, 2000, "F1"},
    {"Escape then 0 is F10", {{0, U"\x1b"}, {300, U"0"}}, 2000, "F10"},
    {"Alt+5 sends both bytes at once", {{0, U"\x1b" U"5"}}, 2000, "F5"},
    {"a digit exactly at the end of the window still counts", {{0, U"\x1b"}, {1000, U"9"}}, 2000, "F9"},
    {"a digit just after the window is a digit", {{0, U"\x1b"}, {1001, U"9"}}, 2000, "Esc 9"},
    {"a lone Escape is delivered once the window closes", {{0, U"\x1b"}}, 1001, "Esc"},
    {"a lone Escape is held while the window is open", {{0, U"\x1b"}}, 1000, ""},
    {"Escape then a letter gives both at once", {{0, U"\x1b"}, {200, U"x"}}, 200, "Esc x"},
    {"two Escapes then 2: the first Escape stays an Escape", {{0, U"\x1b"}, {100, U"\x1b"}, {300, U"2"}},
     300, "Esc F2"},
    {"Escape then Enter", {{0, U"\x1b"}, {500, U"\r"}}, 500, "Esc ^M"},
    {"a digit typed later is just a digit", {{0, U"7"}}, 5000, "7"},
};
INSTANTIATE_TEST_SUITE_P(EscapeDigit, DecoderTable, ::testing::ValuesIn(kEscapeDigit));

// The parameter after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4. So \x1b[21;5~ is
// Ctrl+F10, code 94 + 9 = 103, and \x1b[15;2~ is Shift+F5, code 84 + 4 = 88. Sequences that mean
// no key must vanish whole, final character included, and the letter after them must still arrive:
// that is what the trailing a, b and z check.
const DecoderCase kSequences[] = {
    {"cursor keys in both forms",
     {{0, U"\x1b[A\x1b[B\x1bOC\x1bOD\x1b[H\x1b[F\x1bOH\x1bOF"}}, 0,
     "Up Down Right Left Home End Home End"},
    {"Ctrl and Alt make cursor keys of their own; with Shift an arrow is the arrow",
     {{0, U"\x1b[1;5C\x1b[1;5D\x1b[1;5A\x1b[1;5B\x1b[1;3A\x1b[1;2A\x1b[1;2D"}}, 0,
     "<0 116> <0 115> <0 141> <0 145> <0 152> Up Left"},
    {"F11, F12 and the modified function keys give the PC's extended codes",
     {{0, U"\x1b[23~\x1b[24~\x1b[1;2P\x1b[15;2~\x1b[1;5Q\x1b[21;5~\x1b[1;3S\x1b[24;3~"}}, 0,
     "<0 133> <0 134> <0 84> <0 88> <0 95> <0 103> <0 107> <0 140>"},
    {"editing keys", {{0, U"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}}, 0,
     "Ins Del PgUp PgDn Home End Home End"},
    {"F1..F4 of xterm, F5..F10 of VT220",
     {{0, U"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"}}, 0,
     "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10"},
    {"F1..F4 of rxvt", {{0, U"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}}, 0, "F1 F2 F3 F4"},
    {"the Linux console's F1..F5", {{0, U"\x1b[[A\x1b[[B\x1b[[E"}}, 0, "F1 F2 F5"},
    {"keypad digits in application mode type digits", {{0, U"\x1bOp\x1bOq\x1bOy\x1bOM"}}, 0, "0 1 9 ^M"},
    {"unknown sequences are swallowed, never typed", {{0, U"\x1b[99x\x1b[>1;2m\x1bOZ\x1b[25~\x1b[5z" U"a"}}, 0, "a"},
    {"a terminal's answer is no key", {{0, U"\x1b[?62;22c\x1b[?15u" U"b"}}, 0, "b"},
    {"Escape and [ typed by a person are two keys", {{0, U"\x1b"}, {150, U"["}}, 150, "Esc ["},
    {"a sequence cut off is dropped and typing goes on", {{0, U"\x1b[12"}, {1500, U"a"}}, 1500, "a"},
    {"a control character breaks a sequence off and counts", {{0, U"\x1b[1\r"}}, 0, "^M"},
    {"an endless sequence is swallowed whole", {{0, U"\x1b[" + std::u32string(500, U'1') + U"~z"}}, 0, "z"},
    {"Shift+Tab", {{0, U"\x1b[Z"}}, 0, "<0 15>"},
};
INSTANTIATE_TEST_SUITE_P(Sequences, DecoderTable, ::testing::ValuesIn(kSequences));

// What a terminal answers to a query: never keys, however it is ended.
const DecoderCase kAnswerStrings[] = {
    {"a colour answer ended by BEL", {{0, U"\x1b]4;1;?\x07" U"a"}}, 0, "a"},
    {"a colour answer ended by ST", {{0, U"\x1b]11;rgb:0000/0000/0000\x1b\\" U"b"}}, 0, "b"},
    {"DCS, APC and PM strings", {{0, U"\x1bP1$r0m\x1b\\\x1b_Gi=1;OK\x1b\\\x1b^note\x1b\\" U"c"}}, 0, "c"},
    {"the 8-bit ST and SOS", {{0, U"\x1bXstart\u009c" U"d"}}, 0, "d"},
    {"an Escape inside that is no ST begins a key", {{0, U"\x1b]0;title\x1b[A"}}, 0, "Up"},
    {"a string whose end was lost is over when the terminal pauses",
     {{0, U"\x1b]11;rgb:00"}, {150, U"e"}}, 150, "e"},
    {"a string that never pauses is over after the window", {{0, U"\x1b]11;"}, {90, U"xx"}, {180, U"yy"},
     {270, U"zz"}, {360, U"zz"}, {450, U"zz"}, {540, U"zz"}, {630, U"zz"}, {720, U"zz"}, {810, U"zz"},
     {900, U"zz"}, {990, U"zz"}, {1080, U"f"}}, 1080, "f"},
};
// Two limits end an unfinished string. A pause of 150 ms is enough by itself; pieces 90 ms apart
// keep it going, but only until the window from its start has passed, so the zz at 990 is
// swallowed and the f at 1080 is a key.
INSTANTIATE_TEST_SUITE_P(AnswerStrings, DecoderTable, ::testing::ValuesIn(kAnswerStrings));

// Pasted keys are shown with a leading '+'.
const DecoderCase kPastes[] = {
    {"pasted text comes marked, Escape and digits as themselves",
     {{0, U"a\x1b[200~b\x1b" U"1\r\x1b[201~c"}}, 2000, "a +b +Esc +1 +^M c"},
    {"keys in a paste are the keys they are", {{0, U"\x1b[200~\x1b[A\u00e9\x1b[201~"}}, 0, "+Up +<130>"},
    {"a paste whose end never comes ends after a quiet second",
     {{0, U"\x1b[200~x"}, {1002, U"y"}}, 1002, "+x y"},
};
// NothingMore is not called for these rows, so only the clock can end the unfinished paste: x at 0
// is marked, y at 1002 is not.
INSTANTIATE_TEST_SUITE_P(Pastes, DecoderTable, ::testing::ValuesIn(kPastes));

// The reports read code:shifted;modifiers:event, ending in u. The modifiers are again 1 plus a
// sum, with Caps Lock as 64: 65 is Caps Lock and gives A, 66 adds Shift, which cancels it and
// gives a. Events are 1 for press, 2 for repeat and 3 for release. Shift+2 becomes @ because the
// report names 64 as the shifted key; Shift+1 without such a name stays 1.
const DecoderCase kKittyKeys[] = {
    {"text keys", {{0, U"\x1b[97u\x1b[49u\x1b[32u"}}, 0, "a 1  "},
    {"Shift gives the shifted key", {{0, U"\x1b[97;2u\x1b[50:64;2u\x1b[49;2u"}}, 0, "A @ 1"},
    {"Caps Lock turns letters only", {{0, U"\x1b[97;65u\x1b[49;65u\x1b[97;66u"}}, 0, "A 1 a"},
    {"Ctrl makes control characters", {{0, U"\x1b[99;5u\x1b[122;5u"}}, 0, "^C ^Z"},
    {"Enter, Tab and Backspace", {{0, U"\x1b[13u\x1b[9u\x1b[127u"}}, 0, "^M ^I ^H"},
    {"releases give nothing, repeats repeat", {{0, U"\x1b[97;1:1u\x1b[97;1:2u\x1b[97;1:3u"}}, 0, "a a"},
    {"function keys with event types", {{0, U"\x1b[1;1:1P\x1b[1;1:3P\x1b[21;1:1~\x1b[21;1:3~"}}, 0,
     "F1 F10"},
    {"modifier and lock keys alone give no token", {{0, U"\x1b[57441;2u\x1b[57443;1:3u\x1b[57358;65u"}},
     0, ""},
    {"the Escape key then a digit is F1", {{0, U"\x1b[27u\x1b[27;1:3u"}, {300, U"\x1b[49u"}}, 300, "F1"},
    {"a lone Escape key after the window", {{0, U"\x1b[27u"}}, 1001, "Esc"},
    {"keypad keys", {{0, U"\x1b[57399u\x1b[57408u\x1b[57414u\x1b[57419u\x1b[57413u"}}, 0, "0 9 ^M Up +"},
    {"characters beyond ASCII give their code page 437 codes, or nothing", {{0, U"\x1b[224u\x1b[8364u"}}, 0,
     "<133>"},
};
INSTANTIATE_TEST_SUITE_P(KittyKeys, DecoderTable, ::testing::ValuesIn(kKittyKeys));

// Bytes as they come from the terminal, each burst read whole, the terminal then found empty.
struct ByteBurst {
  int at_ms;
  // UTF-8, whole or broken; a character may start in one burst and end in the next.
  std::string bytes;
};

struct ByteCase {
  const char* what;
  std::vector<ByteBurst> bursts;
  const char* expected;
};

TEST(KeyDecoder, BytesOfTheTerminal) {
  const ByteCase cases[] = {
      {"a byte that is never UTF-8 costs only itself", {{0, "\xff" "paris"}}, "p a r i s"},
      {"an overlong NUL costs only its own bytes", {{0, "\xc0\x80" "cq"}}, "c q"},
      {"a surrogate costs only its own bytes", {{0, "\xed\xa0\x80" "de"}}, "d e"},
      {"a lone continuation byte", {{0, "\x80\xbf" "k"}}, "k"},
      {"a character broken off by a letter keeps the letter", {{0, "\xc3" "a"}}, "a"},
      {"beyond U+10FFFF", {{0, "\xf4\x90\x80\x80" "b"}}, "b"},
      {"a character split between two reads", {{0, "\xc3"}, {5, "\xa9"}}, "<130>"},
      {"code page 437 letters and one the PC had not", {{0, "\xc3\xa0\xc2\xa3\xf0\x9f\x98\x80" "x"}},
       "<133> <156> x"},
      {"a paste that flows on stays a paste", {{0, "\x1b[200~a"}, {50, "b"}, {100, "c\x1b[201~d"}},
       "+a +b +c d"},
      {"a paste whose end mark was lost ends when the terminal has paused",
       {{0, "\x1b[200~ab"}, {300, "c"}, {600, "d"}}, "+a +b c d"},
      {"a paste that paused and goes on in a long piece stays a paste",
       {{0, "\x1b[200~ab"}, {300, "cdefghijklmnopqrstuvwxyz\x1b[201~"}, {600, "1"}},
       "+a +b +c +d +e +f +g +h +i +j +k +l +m +n +o +p +q +r +s +t +u +v +w +x +y +z 1"},
      {"bad bytes inside a paste and its end mark cost only themselves",
       {{0, "\x1b[200~a\xff" "b\x1b[20\xc0" "1~c"}}, "+a +b c"},
  };
  for (const ByteCase& c : cases) {
    KeyDecoder decoder;
    for (const ByteBurst& burst : c.bursts) {
      decoder.Advance(At(burst.at_ms));
      decoder.FeedBytes(burst.bytes, At(burst.at_ms));
      decoder.Advance(At(burst.at_ms));
      // An empty terminal must not by itself discard a half-read character: \xc3 survives this
      // call and joins the \xa9 that comes 5 ms later, giving U+00E9, code 130. For a paste it
      // matters how much comes after a pause: a single letter 300 ms later is typing, a long piece
      // is still the paste.
      decoder.NothingMore(At(burst.at_ms));
    }
    EXPECT_EQ(Describe(decoder.TakeKeys()), c.expected) << c.what;
  }
}

TEST(KeyDecoder, DeadlineFollowsTheEscapeWindowAndIsEmptyWhenIdle) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.Deadline().has_value());
  decoder.Feed(0x1b, At(0));
  ASSERT_TRUE(decoder.Deadline().has_value());
  // First the short wait for the rest of a sequence, then the window for a digit.
  EXPECT_EQ(*decoder.Deadline(), At(0) + KeyDecoder::kSequenceGap + milliseconds(1));
  // Deadlines lie one millisecond past their limit because the limit itself still counts. Passing
  // the first one settles that no sequence follows, yet gives no key, since a digit may still
  // come.
  decoder.Advance(*decoder.Deadline());
  ASSERT_TRUE(decoder.Deadline().has_value());
  // The window runs from the Escape at 0, not from the end of the sequence gap.
  EXPECT_EQ(*decoder.Deadline(), At(0) + KeyDecoder::kAliasWindow + milliseconds(1));
  EXPECT_TRUE(decoder.TakeKeys().empty());
  decoder.Advance(*decoder.Deadline());
  EXPECT_EQ(Describe(decoder.TakeKeys()), "Esc");
  EXPECT_FALSE(decoder.Deadline().has_value());
}

TEST(KeyDecoder, KittyEventsTrackHeldModifiersAndLocks) {
  KeyDecoder decoder;
  auto feed = [&decoder](const std::u32string& text) {
    for (char32_t c : text) decoder.Feed(c, At(0));
  };
  feed(U"\x1b[57443u");  // left Alt down
  EXPECT_EQ(decoder.KittyShiftBits(), kAltBit);
  feed(U"\x1b[57447;3u");  // right Shift down while Alt is held
  EXPECT_EQ(decoder.KittyShiftBits(), kAltBit | kRightShiftBit);
  feed(U"\x1b[57443;4:2u");  // Alt repeats while held
  EXPECT_EQ(decoder.KittyShiftBits(), kAltBit | kRightShiftBit);
  // A release still carries its own modifier: 4 is 1 + Shift + Alt although Alt is the key going
  // up. The event type 3 has to win over that bit, or Alt would stay held.
  feed(U"\x1b[57443;4:3u\x1b[57447;2:3u");  // both up
  EXPECT_EQ(decoder.KittyShiftBits(), 0);
  feed(U"\x1b[57442u\x1b[57441;5u");  // left Ctrl, left Shift
  EXPECT_EQ(decoder.KittyShiftBits(), kCtrlBit | kLeftShiftBit);
  feed(U"\x1b[57442;6:3u\x1b[57441;2:3u");
  feed(U"\x1b[57358;65:3u");  // Caps Lock released, now on
  EXPECT_EQ(decoder.KittyShiftBits(), kCapsLockBit);
  // 193 is 1 + 64 + 128. An ordinary key's report is enough to bring the lock state up to date.
  feed(U"\x1b[97;193u");  // a key with Caps Lock and Num Lock on
  EXPECT_EQ(decoder.KittyShiftBits(), kCapsLockBit | kNumLockBit);
  decoder.ResetKittyState();
  EXPECT_EQ(decoder.KittyShiftBits(), 0);
}

// Both answers arrive in one run. The ? after the bracket sets the first apart from a key report,
// which also ends in u. Reading a reply clears it, so a second call gives false.
TEST(KeyDecoder, AnswersToTheKittyQueryAreReportedOnce) {
  KeyDecoder decoder;
  for (char32_t c : std::u32string(U"\x1b[?0u\x1b[?62;22c")) decoder.Feed(c, At(0));
  EXPECT_TRUE(decoder.TakeKittyFlagsReply());
  EXPECT_FALSE(decoder.TakeKittyFlagsReply());
  EXPECT_TRUE(decoder.TakeDeviceAttributesReply());
  EXPECT_FALSE(decoder.TakeDeviceAttributesReply());
  EXPECT_TRUE(decoder.TakeKeys().empty());
}

// Whatever arrives, a token is a single character below 128, a function key, or 0 and a scan
// code: never a character that would act as F1 by accident, never three bytes.
TEST(KeyDecoder, ArbitraryBytesOnlyEverGiveWellFormedTokens) {
  // A fixed seed repeats the same input on each run, so a failure can be reproduced.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> pause(0, 1200);
  KeyDecoder decoder;
  int ms = 0;
  for (int burst = 0; burst < 3000; ++burst) {
    // Pauses come to 0 to 30 ms (1200 / 40), well inside the Escape window, so sequences can run
    // on across bursts.
    ms += pause(random) / 40;
    const int length = byte(random) % 8 + 1;
    for (int i = 0; i < length; ++i) {
      // Mostly the bytes sequences are made of, so the parser gets deep.
      const int b = byte(random);
      // The string has 26 characters, so b % 26 never reaches its closing NUL. Values from 64 up
      // are fed as they are, up to U+00FF.
      const char32_t c = b < 64 ? U"\x1b[O;:0123456789u~ABCDPQRS?"[b % 26] : static_cast<char32_t>(b);
      decoder.Feed(c, At(ms));
    }
    decoder.Advance(At(ms));
  }
  // Five quiet seconds outlast the Escape window, so nothing may be pending when the deadline is
  // checked at the end.
  decoder.Advance(At(ms + 5000));
  for (const DecodedKey& decoded : decoder.TakeKeys()) {
    const KeyToken& key = decoded.token;
    // An assertion that stops the test, so First() is not read from an empty token.
    ASSERT_GE(key.size(), 1u);
    ASSERT_LE(key.size(), 2u);
    if (key.size() == 2) {
      EXPECT_EQ(key.First(), 0);
    } else {
      EXPECT_TRUE(key.First() > 0) << key.First();
    }
  }
  EXPECT_FALSE(decoder.Deadline().has_value());
}

}  // namespace
}  // namespace veka
