#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <utility>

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

bool IsFinalByte(char32_t c) { return c >= kFirstFinalByte && c <= kLastFinalByte; }

// 1..9 give F1..F9 and 0 gives F10, as the digit row is laid out.
int FunctionKeyOfDigit(int digit) { return digit == '0' ? 10 : digit - '0'; }

}  // namespace

void KeyDecoder::Feed(char32_t c, Time now) {
  switch (state_) {
    case State::kGround:
      Ground(c, now);
      return;
    case State::kEscapeByte: {
      const bool together = now - escape_byte_at_ <= kSequenceGap;
      if (together && (c == '[' || c == 'O')) {
        state_ = c == '[' ? State::kControlSequence : State::kSs3;
        sequence_started_ = escape_byte_at_;
        parameters_.clear();
        sequence_too_long_ = false;
        return;
      }
      EscapeByteWasAKey();
      Ground(c, now);
      return;
    }
    case State::kControlSequence:
      InSequence(c, now);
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
  // Anything outside ASCII never becomes a token: 133..142 are the function keys. A NUL would
  // look like the first half of an extended key, so it is dropped too.
  if (c == 0 || c > kLastPrintable) return;
  Emit(KeyToken::Char(static_cast<unsigned char>(c)), now);
}

void KeyDecoder::FeedKey(const KeyToken& key, Time now) {
  if (state_ == State::kEscapeByte) EscapeByteWasAKey();
  state_ = State::kGround;
  Emit(key, now);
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
  }
}

void KeyDecoder::EscapeKey(Time now) {
  if (pending_escape_) DeliverPendingEscape();
  pending_escape_ = now;
}

void KeyDecoder::Emit(const KeyToken& key, Time now) {
  if (pending_escape_) {
    const int c = key.size() == 1 ? key.First() : -1;
    if (c >= '0' && c <= '9' && now - *pending_escape_ <= kAliasWindow) {
      pending_escape_.reset();
      keys_.push_back(KeyToken::FunctionKey(FunctionKeyOfDigit(c)));
      return;
    }
    DeliverPendingEscape();
  }
  keys_.push_back(key);
}

void KeyDecoder::DeliverPendingEscape() {
  pending_escape_.reset();
  keys_.push_back(KeyToken::Char(kEscape));
}

void KeyDecoder::Advance(Time now) {
  if (state_ == State::kEscapeByte && now - escape_byte_at_ > kSequenceGap) EscapeByteWasAKey();
  const bool in_sequence = state_ == State::kControlSequence || state_ == State::kSs3 ||
                           state_ == State::kLinuxFunctionKey;
  // A sequence that never ends (a cut connection) is dropped, so typing goes on.
  if (in_sequence && now - sequence_started_ > kAliasWindow) state_ = State::kGround;
  if (pending_escape_ && now - *pending_escape_ > kAliasWindow) DeliverPendingEscape();
}

std::optional<KeyDecoder::Time> KeyDecoder::Deadline() const {
  std::optional<Time> deadline;
  auto consider = [&deadline](Time t) { deadline = deadline ? std::min(*deadline, t) : t; };
  if (state_ == State::kEscapeByte) consider(escape_byte_at_ + kSequenceGap + kJustAfter);
  if (state_ == State::kControlSequence || state_ == State::kSs3 ||
      state_ == State::kLinuxFunctionKey) {
    consider(sequence_started_ + kAliasWindow + kJustAfter);
  }
  if (pending_escape_) consider(*pending_escape_ + kAliasWindow + kJustAfter);
  return deadline;
}

std::vector<KeyToken> KeyDecoder::TakeKeys() {
  std::vector<KeyToken> keys;
  keys.swap(keys_);
  return keys;
}

void KeyDecoder::ResetKittyState() {
  held_bits_ = 0;
  lock_bits_ = 0;
}

bool KeyDecoder::TakeKittyFlagsReply() { return std::exchange(kitty_reply_, false); }

bool KeyDecoder::TakeDeviceAttributesReply() { return std::exchange(device_attributes_, false); }

}  // namespace veka
