#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/key_token.h"
#include "core/pc_keys.h"
#include "platform/terminal/terminal_sequences.h"
#include "platform/terminal/utf8_reader.h"

namespace veka {

// Turns what the terminal sends into the PC's key tokens. Pure: characters and keys go in with
// the time they arrived, tokens come out; the caller asks for the next deadline and reports the
// time passing, so a lone Escape is told from Escape-digit exactly at the edge.
//
// Escape followed within kAliasWindow by 1..9 or 0 gives F1..F10, for terminals that keep F1 or F10
// for themselves (Alt with the digit sends the same two bytes at once). Every escape sequence is
// parsed here (cursor and function keys of xterm, VT220, rxvt and the Linux console, and the key
// events of the kitty keyboard protocol); unknown ones are swallowed, never typed.
// Characters beyond ASCII give their code page 437 code, or nothing when the PC had none. Text
// between the bracketed paste marks comes out marked as pasted, Escape and digits as themselves.
// Strings a terminal sends as answers (OSC, DCS, APC, PM and SOS, up to BEL or ST) are never keys.
// The decoder keeps only what it decoded since the last TakeKeys, so a caller that takes the keys
// after every read bounds what it holds by the size of one read.
struct DecodedKey {
  KeyToken token;
  bool pasted = false;
  friend bool operator==(const DecodedKey&, const DecodedKey&) = default;
};

class KeyDecoder {
 public:
  using Time = std::chrono::steady_clock::time_point;

  static constexpr std::chrono::milliseconds kAliasWindow = kEscapeDigitWindow;
  // The bytes of one sequence arrive together; a person's Escape and '[' never do.
  static constexpr std::chrono::milliseconds kSequenceGap{100};
  static constexpr std::size_t kMaxSequenceLength = 64;
  // The most bytes one key sends (a kitty protocol event with all its fields).
  static constexpr std::size_t kOneKeysBytes = 16;

  // Bytes as the terminal sent them, in UTF-8.
  void FeedBytes(std::string_view bytes, Time now);
  // One character (a Unicode code point).
  void Feed(char32_t c, Time now);
  // The terminal had nothing more to read at this time. A paste whose end mark was lost ends
  // when a key's few bytes come after such a quiet spell: a terminal writes a paste on and on.
  void NothingMore(Time now);
  // Lets time pass: an Escape whose window has closed is delivered alone.
  void Advance(Time now);
  // When Advance next has something to do, if ever.
  std::optional<Time> Deadline() const;

  // The tokens decoded so far, oldest first; taking them empties the list.
  std::vector<DecodedKey> TakeKeys();
  // The same into `keys` (emptied first), whose room the decoder keeps for the next ones: a
  // flood taken piece by piece then costs no allocation.
  void TakeKeysInto(std::vector<DecodedKey>& keys);

  // The modifier keys held and the lock states, as PC shift bits, from kitty protocol events.
  std::uint16_t KittyShiftBits() const { return held_bits_ | lock_bits_; }
  // Forgets the modifier state (when the protocol is switched on or off).
  void ResetKittyState();
  // True once after the terminal answered the kitty flags query / the device attributes query.
  bool TakeKittyFlagsReply();
  bool TakeDeviceAttributesReply();

 private:
  enum class State {
    kGround,
    kEscapeByte,
    kControlSequence,
    kSs3,
    kLinuxFunctionKey,
    kString,        // an answer string, swallowed up to its end
    kStringEscape,  // an Escape inside it: ST when a backslash follows
  };

  void Ground(char32_t c, Time now);
  void InSequence(char32_t c, Time now);
  void AfterEscapeByte(char32_t c, Time now);
  void InString(char32_t c, Time now);
  bool InAnySequence() const;
  void EscapeByteWasAKey();
  void Apply(const SequenceMeaning& meaning, Time now);

  // The Escape-digit layer, above the byte parser.
  void EscapeKey(Time now);
  void Emit(const KeyToken& key, Time now);
  void DeliverPendingEscape();

  State state_ = State::kGround;
  Time escape_byte_at_{};
  Time sequence_started_{};
  Time string_heard_at_{};
  std::string parameters_;
  bool sequence_too_long_ = false;

  std::optional<Time> pending_escape_;
  std::vector<DecodedKey> keys_;
  bool in_paste_ = false;
  Time paste_heard_at_{};
  std::optional<Time> quiet_since_;
  Utf8Reader utf8_;

  std::uint16_t held_bits_ = 0;
  std::uint16_t lock_bits_ = 0;
  bool kitty_reply_ = false;
  bool device_attributes_ = false;
};

}  // namespace veka
