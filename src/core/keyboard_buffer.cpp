/*
 * Queues keys first in, first out, each packed into four bytes with how it came. Push settles in
 * order the Insert bit, what a typed F1 clears away, and the room left; Pop rebuilds the token
 * from its packed form. The stored arrival kind is what lets a later F1 tell which waiting keys to
 * drop.
 */
#include "core/keyboard_buffer.h"

#include <algorithm>
#include <utility>

#include "core/machine.h"

namespace veka {

namespace {

enum WaitingKind : std::uint8_t { kCharacter, kFunctionKey, kExtended };

}  // namespace

bool KeyboardBuffer::Push(const KeyToken& key, KeyArrival arrival) {
  if (key.empty()) return false;
  // Stands before the capacity check, so an Insert that finds the buffer full still flips the bit.
  if (key.ScanCode() == kInsertKey) insert_bit_ ^= kInsertBit;
  const bool kept = arrival != KeyArrival::kTyped;
  const bool typed_f1 = key.IsF1() && arrival != KeyArrival::kPasted;
  if (typed_f1) DropWhatCouldNotHaveBeenTyped();
  // A typed F1 may take one place beyond the PC's fifteen: the user's way out is never refused.
  const std::size_t capacity =
      kept && !typed_f1 ? kKeptCapacity : kTypedCapacity + (typed_f1 ? 1 : 0);
  // Counts waiting keys of every kind: with 20 burst keys waiting, a typed key is lost.
  if (keys_.size() >= capacity) {
    if (kept) ++dropped_;
    return false;
  }
  // An F1 from a burst is stored as typed, so a later F1 that drops the burst leaves it waiting.
  keys_.push_back(Pack(key, typed_f1 ? kTypedKey : KeptKindOf(arrival)));
  return true;
}

KeyToken KeyboardBuffer::Pop() {
  if (keys_.empty()) return {};
  const KeyToken key = Unpack(keys_.front());
  keys_.pop_front();
  return key;
}

std::size_t KeyboardBuffer::TakeDropped() { return std::exchange(dropped_, 0); }

void KeyboardBuffer::DropWhatCouldNotHaveBeenTyped() {
  auto drop = [this](std::uint8_t kind) {
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [kind](const Waiting& w) { return w.kept == kind; }),
                keys_.end());
  };
  drop(kPastedKey);
  // Counted after the paste is gone: 10 typed and 6 burst keys make 16, so the 6 go; 15 in all
  // would stay.
  if (keys_.size() > kTypedCapacity) drop(kBurstKey);
}

std::uint8_t KeyboardBuffer::KeptKindOf(KeyArrival arrival) {
  switch (arrival) {
    case KeyArrival::kTyped: return kTypedKey;
    case KeyArrival::kTogether: return kBurstKey;
    case KeyArrival::kPasted: return kPastedKey;
  }
  return kTypedKey;
}

KeyboardBuffer::Waiting KeyboardBuffer::Pack(const KeyToken& key, std::uint8_t flag) {
  const std::uint8_t first = static_cast<std::uint8_t>(key.First());
  if (key.IsExtended()) return {first, static_cast<std::uint8_t>(key.ScanCode()), kExtended, flag};
  // The kind keeps F1 and a typed à apart, both 133.
  return {first, 0, key.FunctionKeyNumber() != 0 ? kFunctionKey : kCharacter, flag};
}

KeyToken KeyboardBuffer::Unpack(const Waiting& waiting) {
  switch (waiting.kind) {
    case kFunctionKey: return KeyToken::FunctionKey(waiting.first - kF1 + 1);
    case kExtended: return KeyToken::Extended(waiting.second);
    default: return KeyToken::Char(waiting.first);
  }
}

}  // namespace veka
