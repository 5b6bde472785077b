#pragma once

#include <cstddef>
#include <deque>

#include "core/key_token.h"

namespace veka {

// The PC's keyboard buffer: a key typed while it is full is lost, so keys hammered during a
// long test can never put F1 minutes behind the sound. A paste, and keys that come together while
// the program waits for them, are kept whole, up to a limit that only an endless stream reaches.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;
  // A few pages of text.
  static constexpr std::size_t kKeptCapacity = 65536;

  // A key typed while the program is busy. False when it was dropped.
  bool Push(const KeyToken& key) { return PushUpTo(key, kCapacity); }
  // A key of a paste or of keys that came while the program waited. False when it was dropped.
  bool PushKept(const KeyToken& key) { return PushUpTo(key, kKeptCapacity); }
  KeyToken Pop() {
    if (keys_.empty()) return {};
    KeyToken key = keys_.front();
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  void Clear() { keys_.clear(); }

 private:
  bool PushUpTo(const KeyToken& key, std::size_t capacity) {
    if (key.empty() || keys_.size() >= capacity) return false;
    keys_.push_back(key);
    return true;
  }

  std::deque<KeyToken> keys_;
};

}  // namespace veka
