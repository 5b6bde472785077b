#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <utility>

#include "core/cp437.h"

namespace veka {

namespace {

constexpr char32_t kEscapeByte = 0x1B;
constexpr char32_t kDeleteByte = 0x7F;
constexpr char32_t kLastPrintable = 0x7E;
// Bytes of a control sequence: parameters and intermediates, then one final byte.
constexpr char32_t kFirstParameterByte = 0x20;
constexpr char32_t kLastParameterByte = 0x3F;
constexpr char32_t kFirstFinalByte = 0x40;
constexpr char32_t kLastFinalByte = 0x7E;
// A deadline is the first moment strictly after a window has closed.
constexpr std::chrono::milliseconds kJustAfter{1};

// What ends an answer string: BEL (the short form xterm accepts for OSC), the 8-bit ST, and the
// two controls that cancel any sequence.
constexpr char32_t kBell = 0x07;
constexpr char32_t kC1StringTerminator = 0x9C;
constexpr char32_t kCancel = 0x18;
constexpr char32_t kSubstitute = 0x1A;

bool IsFinalByte(char32_t c) { return c >= kFirstFinalByte && c <= kLastFinalByte; }

// After Escape: OSC ], DCS P, APC _, PM ^ and SOS X open a string that runs to its terminator.
bool IsStringIntroducer(char32_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// 1..9 give F1..F9 and 0 gives F10, as the digit row is laid out.
int FunctionKeyOfDigit(int digit) { return digit == '0' ? 10 : digit - '0'; }

}  // namespace

void KeyDecoder::FeedBytes(std::string_view bytes, Time now) {
  // A paste whose end mark was lost: once the terminal has been quiet, a key's few bytes are
  // typing again. A paste that only paused (a slow connection) goes on in a long piece.
  const bool quiet = quiet_since_ && now - *quiet_since_ > kSequenceGap;
  if (in_paste_ && quiet && bytes.size() <= kOneKeysBytes) in_paste_ = false;
  for (const char byte : bytes) {
    if (const std::optional<char32_t> c = utf8_.Take(static_cast<std::uint8_t>(byte))) Feed(*c, now);
  }
}

void KeyDecoder::NothingMore(Time now) {
  if (in_paste_ && !quiet_since_) quiet_since_ = now;
}

void KeyDecoder::Feed(char32_t c, Time now) {
  if (in_paste_) paste_heard_at_ = now;
  quiet_since_.reset();
  switch (state_) {
    case State::kGround:
      Ground(c, now);
      return;
    case State::kEscapeByte:
      AfterEscapeByte(c, now);
      return;
    case State::kControlSequence:
      InSequence(c, now);
      return;
    case State::kString:
    case State::kStringEscape:
      InString(c, now);
      return;
    case State::kSs3:
    case State::kLinuxFunctionKey: {
      const bool ss3 = state_ == State::kSs3;
      state_ = State::kGround;
      if (!IsFinalByte(c)) {
        Ground(c, now);
        return;
      }
      const char final_byte = static_cast<char>(c);
      Apply(ss3 ? InterpretSs3(final_byte) : InterpretLinuxFunctionKey(final_byte), now);
      return;
    }
  }
}

void KeyDecoder::AfterEscapeByte(char32_t c, Time now) {
  const bool together = now - escape_byte_at_ <= kSequenceGap;
  if (together && (c == '[' || c == 'O')) {
    state_ = c == '[' ? State::kControlSequence : State::kSs3;
    sequence_started_ = escape_byte_at_;
    parameters_.clear();
    sequence_too_long_ = false;
    return;
  }
  if (together && IsStringIntroducer(c)) {
    state_ = State::kString;
    sequence_started_ = escape_byte_at_;
    string_heard_at_ = now;
    return;
  }
  EscapeByteWasAKey();
  Ground(c, now);
}

void KeyDecoder::InString(char32_t c, Time now) {
  string_heard_at_ = now;
  if (state_ == State::kStringEscape) {
    if (c == '\\') {
      state_ = State::kGround;
      return;
    }
    // An Escape that is not the terminator ends the string and begins what follows.
    state_ = State::kEscapeByte;
    escape_byte_at_ = now;
    AfterEscapeByte(c, now);
    return;
  }
  if (c == kEscapeByte) {
    state_ = State::kStringEscape;
  } else if (c == kBell || c == kC1StringTerminator || c == kCancel || c == kSubstitute) {
    state_ = State::kGround;
  }
}

void KeyDecoder::InSequence(char32_t c, Time now) {
  if (c >= kFirstParameterByte && c <= kLastParameterByte) {
    // An endless sequence is garbage: keep swallowing it, but stop storing.
    if (parameters_.size() < kMaxSequenceLength) {
      parameters_.push_back(static_cast<char>(c));
    } else {
      sequence_too_long_ = true;
    }
    return;
  }
  if (IsFinalByte(c)) {
    if (c == '[' && parameters_.empty()) {
      state_ = State::kLinuxFunctionKey;
      return;
    }
    state_ = State::kGround;
    if (!sequence_too_long_) Apply(InterpretControlSequence(parameters_, static_cast<char>(c)), now);
    return;
  }
  // A control character or a non-ASCII one breaks the sequence off; it counts on its own.
  state_ = State::kGround;
  Ground(c, now);
}

void KeyDecoder::Ground(char32_t c, Time now) {
  if (c == kEscapeByte) {
    state_ = State::kEscapeByte;
    escape_byte_at_ = now;
    return;
  }
  // Backspace is 8 whatever the terminal sends for it.
  if (c == kDeleteByte || c == kBackspace) {
    Emit(KeyToken::Char(kBackspace), now);
    return;
  }
  // A NUL would look like the first half of an extended key.
  if (c == 0) return;
  if (c <= kLastPrintable) {
    Emit(KeyToken::Char(static_cast<unsigned char>(c)), now);
    return;
  }
  if (const int code = Cp437OfTyped(c); code >= 0) Emit(KeyToken::Char(static_cast<unsigned char>(code)), now);
}

void KeyDecoder::EscapeByteWasAKey() {
  state_ = State::kGround;
  EscapeKey(escape_byte_at_);
}

void KeyDecoder::Apply(const SequenceMeaning& meaning, Time now) {
  if (meaning.has_lock_bits) lock_bits_ = meaning.lock_bits;
  switch (meaning.kind) {
    case SequenceMeaning::Kind::kNothing:
      return;
    case SequenceMeaning::Kind::kKey:
      Emit(meaning.key, now);
      return;
    case SequenceMeaning::Kind::kEscapeKey:
      EscapeKey(now);
      return;
    case SequenceMeaning::Kind::kModifier:
      if (meaning.pressed) {
        held_bits_ = static_cast<std::uint16_t>(held_bits_ | meaning.modifier_bit);
      } else {
        held_bits_ = static_cast<std::uint16_t>(held_bits_ & ~meaning.modifier_bit);
      }
      return;
    case SequenceMeaning::Kind::kKittyFlagsReply:
      kitty_reply_ = true;
      return;
    case SequenceMeaning::Kind::kDeviceAttributes:
      device_attributes_ = true;
      return;
    case SequenceMeaning::Kind::kPasteStart:
      in_paste_ = true;
      paste_heard_at_ = now;
      return;
    case SequenceMeaning::Kind::kPasteEnd:
      in_paste_ = false;
      return;
  }
}

void KeyDecoder::EscapeKey(Time now) {
  if (pending_escape_) DeliverPendingEscape();
  if (in_paste_) {
    keys_.push_back({KeyToken::Char(kEscape), true});
    return;
  }
  pending_escape_ = now;
}

void KeyDecoder::Emit(const KeyToken& key, Time now) {
  if (in_paste_) {
    if (pending_escape_) DeliverPendingEscape();
    keys_.push_back({key, true});
    return;
  }
  if (pending_escape_) {
    const int c = key.size() == 1 ? key.First() : -1;
    if (c >= '0' && c <= '9' && now - *pending_escape_ <= kAliasWindow) {
      pending_escape_.reset();
      keys_.push_back({KeyToken::FunctionKey(FunctionKeyOfDigit(c)), false});
      return;
    }
    DeliverPendingEscape();
  }
  keys_.push_back({key, false});
}

void KeyDecoder::DeliverPendingEscape() {
  pending_escape_.reset();
  keys_.push_back({KeyToken::Char(kEscape), false});
}

void KeyDecoder::Advance(Time now) {
  if (state_ == State::kEscapeByte && now - escape_byte_at_ > kSequenceGap) EscapeByteWasAKey();
  // A sequence that never ends (a cut connection) is dropped, so typing goes on; an answer
  // string comes whole, so one that pauses is over too.
  if (InAnySequence() && now - sequence_started_ > kAliasWindow) state_ = State::kGround;
  const bool in_string = state_ == State::kString || state_ == State::kStringEscape;
  if (in_string && now - string_heard_at_ > kSequenceGap) state_ = State::kGround;
  if (pending_escape_ && now - *pending_escape_ > kAliasWindow) DeliverPendingEscape();
  // A paste whose end mark never came (a cut connection) ends; typing counts as typing again.
  if (in_paste_ && now - paste_heard_at_ > kAliasWindow) in_paste_ = false;
}

std::optional<KeyDecoder::Time> KeyDecoder::Deadline() const {
  std::optional<Time> deadline;
  auto consider = [&deadline](Time t) { deadline = deadline ? std::min(*deadline, t) : t; };
  if (state_ == State::kEscapeByte) consider(escape_byte_at_ + kSequenceGap + kJustAfter);
  if (InAnySequence()) consider(sequence_started_ + kAliasWindow + kJustAfter);
  if (state_ == State::kString || state_ == State::kStringEscape) {
    consider(string_heard_at_ + kSequenceGap + kJustAfter);
  }
  if (pending_escape_) consider(*pending_escape_ + kAliasWindow + kJustAfter);
  if (in_paste_) consider(paste_heard_at_ + kAliasWindow + kJustAfter);
  return deadline;
}

bool KeyDecoder::InAnySequence() const {
  return state_ != State::kGround && state_ != State::kEscapeByte;
}

std::vector<DecodedKey> KeyDecoder::TakeKeys() {
  std::vector<DecodedKey> keys;
  keys.swap(keys_);
  return keys;
}

void KeyDecoder::TakeKeysInto(std::vector<DecodedKey>& keys) {
  keys.clear();
  keys.swap(keys_);
}

void KeyDecoder::ResetKittyState() {
  held_bits_ = 0;
  lock_bits_ = 0;
}

bool KeyDecoder::TakeKittyFlagsReply() { return std::exchange(kitty_reply_, false); }

bool KeyDecoder::TakeDeviceAttributesReply() { return std::exchange(device_attributes_, false); }

}  // namespace veka
