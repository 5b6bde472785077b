#pragma once

#include <cstddef>
#include <deque>

#include "core/key_token.h"

namespace veka {

// The PC's keyboard buffer: a key typed while it is full is lost, so keys hammered during a
// long test can never put F1 minutes behind the sound.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False when the key was dropped.
  bool Push(const KeyToken& key) {
    if (key.empty() || keys_.size() >= kCapacity) return false;
    keys_.push_back(key);
    return true;
  }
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
  std::deque<KeyToken> keys_;
};

}  // namespace veka
