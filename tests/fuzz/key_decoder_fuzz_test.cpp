#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "core/keyboard_buffer.h"
#include "core/key_token.h"

namespace veka {
namespace {

using Time = KeyDecoder::Time;
using std::chrono::milliseconds;

// What a terminal may send, byte by byte and key by key, with the pauses between them; the bytes
// lean towards the ones escape sequences are made of, so that half-finished, overlong and
// interleaved sequences come up often.
class TerminalNoise {
 public:
  explicit TerminalNoise(std::uint64_t seed) : engine_(seed) {}

  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }

  char32_t Character(bool escape_allowed) {
    static const std::u32string kSequenceBytes = U"[O;0123456789~ABCDHFPQRSuM?:>";
    for (;;) {
      char32_t c = 0;
      switch (Below(6)) {
        case 0: c = 0x1B; break;
        case 1: c = kSequenceBytes[static_cast<std::size_t>(Below(static_cast<int>(kSequenceBytes.size())))]; break;
        case 2: c = static_cast<char32_t>(Below(128)); break;
        case 3: c = static_cast<char32_t>(0x80 + Below(0x80)); break;  // where code page 437 keeps à, å ...
        case 4: c = static_cast<char32_t>(Below(0x110000)); break;
        default: c = static_cast<char32_t>(' ' + Below(95)); break;
      }
      if (escape_allowed || c != 0x1B) return c;
    }
  }

  // A whole key as some terminal sends it.
  std::u32string KeySequence() {
    static const char32_t* const kKeys[] = {
        U"\x1bOP", U"\x1b[15~", U"\x1b[21~", U"\x1b[[A", U"\x1b[11~", U"\x1b[A", U"\x1bOB",
        U"\x1b[1;5C", U"\x1b[2~", U"\x1b[3;3~", U"\x1b[Z", U"\x1b[97;5u", U"\x1b]11;?\x07",
        U"\x1b[200~", U"\x1b[201~", U"\x1bP+q\x1b\\"};
    return kKeys[Below(static_cast<int>(std::size(kKeys)))];
  }

  // Pauses around the decoder's two windows, and exactly on their edges.
  milliseconds Pause() {
    static constexpr int kPauses[] = {0, 0, 0, 1, 5, 99, 100, 101, 500, 999, 1000, 1001, 2500};
    return milliseconds(kPauses[Below(static_cast<int>(std::size(kPauses)))]);
  }

 private:
  std::mt19937_64 engine_;
};

std::string Show(const KeyToken& key) {
  std::ostringstream out;
  for (unsigned char c : key.bytes()) out << static_cast<int>(c) << ' ';
  return out.str();
}

// A token the program may see: one ASCII character (not NUL), one function key code, or 0 and a
// scan code.
// A character of code page 437 (never NUL), a function key, or 0 and a scan code.
bool IsAProgramToken(const KeyToken& key) {
  if (key.size() == 2) return key.First() == 0;
  if (key.size() != 1) return false;
  if (key.FunctionKeyNumber() != 0) return key.First() >= kF1 && key.First() <= kF10;
  return key.IsCharacter() && key.First() >= 1;
}

std::vector<KeyToken> Tokens(const std::vector<DecodedKey>& keys) {
  std::vector<KeyToken> tokens;
  for (const DecodedKey& key : keys) tokens.push_back(key.token);
  return tokens;
}

TEST(KeyDecoderFuzz, AnyInputGivesOnlyProgramTokensAndAQuietSpellLetsTheNextLetterThrough) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    TerminalNoise noise(seed);
    KeyDecoder decoder;
    Time now{std::chrono::hours(1)};
    std::size_t inputs = 0;
    std::size_t tokens = 0;
    for (int step = 0; step < 400; ++step) {
      now += noise.Pause();
      if (noise.Below(10) == 0) {
        for (char32_t c : noise.KeySequence()) decoder.Feed(c, now);
      } else {
        decoder.Feed(noise.Character(true), now);
      }
      ++inputs;
      decoder.Advance(now);
      if (const auto deadline = decoder.Deadline()) {
        ASSERT_GT(*deadline, now) << "seed " << seed << ": a deadline already past after Advance";
        ASSERT_LE(*deadline - now, KeyDecoder::kAliasWindow + milliseconds(1)) << "seed " << seed;
      }
      for (const KeyToken& key : Tokens(decoder.TakeKeys())) {
        ASSERT_TRUE(IsAProgramToken(key)) << "seed " << seed << ", step " << step << ": token " << Show(key);
        ++tokens;
      }
      ASSERT_LE(tokens, inputs) << "seed " << seed << ": more keys came out than went in";
    }
    // Two quiet seconds end whatever was half typed; the next letter is just that letter.
    now += std::chrono::seconds(2) + milliseconds(2);
    decoder.Advance(now);
    decoder.TakeKeys();
    EXPECT_FALSE(decoder.Deadline()) << "seed " << seed << ": still waiting after two quiet seconds";
    decoder.Feed(U'x', now);
    decoder.Advance(now + std::chrono::seconds(2));
    EXPECT_EQ(Tokens(decoder.TakeKeys()), std::vector<KeyToken>{KeyToken::Char('x')}) << "seed " << seed;
  }
}

TEST(KeyDecoderFuzz, WithoutEscapeEveryCharacterOfCodePage437ArrivesAsItsCodeAndNothingElseDoes) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    TerminalNoise noise(seed);
    KeyDecoder decoder;
    Time now{std::chrono::hours(1)};
    std::vector<KeyToken> want;
    for (int step = 0; step < 400; ++step) {
      now += noise.Pause();
      const char32_t c = noise.Character(false);
      decoder.Feed(c, now);
      if (c == 0x7F || c == kBackspace) {
        want.push_back(KeyToken::Char(kBackspace));
      } else if (c >= 1 && c <= 0x7E) {
        want.push_back(KeyToken::Char(static_cast<unsigned char>(c)));
      } else if (const int code = Cp437OfTyped(c); code >= 0) {
        want.push_back(KeyToken::Char(static_cast<unsigned char>(code)));
      }
    }
    decoder.Advance(now + std::chrono::seconds(3));
    ASSERT_EQ(Tokens(decoder.TakeKeys()), want) << "seed " << seed;
  }
}

// A flood of bytes (pastes, garbage, answer strings, bad UTF-8) read as the terminal reads it,
// a piece at a time into the keyboard buffer: what the decoder holds stays within one piece,
// the buffer within its kept capacity, and F1 typed at the end is read within the PC's fifteen.
TEST(KeyDecoderFuzz, AFloodIsHeldWithinItsBoundsAndF1StillComesThrough) {
  constexpr std::size_t kPiece = 16384;
  constexpr std::size_t kFloodBytes = 4u << 20;
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    std::mt19937_64 engine(seed);
    auto below = [&engine](std::uint64_t n) { return engine() % n; };
    KeyDecoder decoder;
    KeyboardBuffer buffer;
    Time now{std::chrono::hours(1)};
    std::string piece;
    for (std::size_t fed = 0; fed < kFloodBytes; fed += piece.size()) {
      piece.clear();
      while (piece.size() < kPiece) {
        switch (below(8)) {
          case 0: piece += "\x1b[200~"; break;
          case 1: piece += "\x1b]11;rgb:0000/0000/0000\x1b\\"; break;
          case 2: piece += static_cast<char>(below(256)); break;
          case 3: piece += "\xed\xa0\x80\xc0\x80\xff"; break;
          default: piece += std::string(1 + below(64), static_cast<char>('a' + below(26)));
        }
      }
      piece.resize(kPiece);
      now += milliseconds(below(3));
      decoder.FeedBytes(piece, now);
      decoder.Advance(now);
      const std::vector<DecodedKey> keys = decoder.TakeKeys();
      ASSERT_LE(keys.size(), kPiece) << "seed " << seed << ": the decoder kept more than a piece";
      for (const DecodedKey& key : keys) buffer.Push(key.token, ArrivalOf(key.pasted, true));
      ASSERT_LE(buffer.size(), KeyboardBuffer::kKeptCapacity) << "seed " << seed;
    }
    // The user's F1, after the end mark of any paste and a pause, as typed while busy.
    decoder.FeedBytes("\x1b[201~", now);
    now += std::chrono::seconds(2);
    decoder.Advance(now);
    decoder.FeedBytes("\x1bOP", now);
    decoder.Advance(now + std::chrono::seconds(2));
    for (const DecodedKey& key : decoder.TakeKeys()) buffer.Push(key.token, ArrivalOf(key.pasted, false));
    std::size_t before_f1 = 0;
    while (!buffer.empty() && !buffer.Pop().IsF1()) ++before_f1;
    EXPECT_LE(before_f1, KeyboardBuffer::kTypedCapacity) << "seed " << seed << ": F1 came too late";
  }
}

}  // namespace
}  // namespace veka
