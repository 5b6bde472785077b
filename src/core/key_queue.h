#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>

#include "core/key_token.h"

namespace veka {

// How a key reached the keyboard buffer.
enum class KeyArrival {
  kTyped,     // typed while the program was busy (sending, sweeping)
  kTogether,  // came with others while the program waited for keys
  kPasted,    // part of a paste
};

// How a key a real machine read came: pasted, with others while the program waited for keys, or
// typed while it was busy.
constexpr KeyArrival ArrivalOf(bool pasted, bool while_waiting) {
  if (pasted) return KeyArrival::kPasted;
  return while_waiting ? KeyArrival::kTogether : KeyArrival::kTyped;
}

// The PC's keyboard buffer: a key typed while it is full is lost, so keys hammered during a
// long test can never put F1 minutes behind the sound. A paste, and keys that come together while
// the program waits for them, are kept whole, up to a limit that only an endless stream reaches;
// F1 still stops a paste at once, by taking the place of what is left of it.
class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;
  // A few pages of text.
  static constexpr std::size_t kKeptCapacity = 65536;

  // False when the key was dropped.
  bool Push(const KeyToken& key, KeyArrival arrival = KeyArrival::kTyped) {
    if (key.empty()) return false;
    const bool pasted = arrival == KeyArrival::kPasted;
    if (key.IsF1() && !pasted) {
      keys_.erase(std::remove_if(keys_.begin(), keys_.end(), [](const Waiting& w) { return w.pasted; }),
                  keys_.end());
    }
    const std::size_t capacity = arrival == KeyArrival::kTyped ? kCapacity : kKeptCapacity;
    if (keys_.size() >= capacity) return false;
    keys_.push_back({key, pasted});
    return true;
  }
  KeyToken Pop() {
    if (keys_.empty()) return {};
    KeyToken key = keys_.front().key;
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  void Clear() { keys_.clear(); }

 private:
  struct Waiting {
    KeyToken key;
    bool pasted;
  };
  std::deque<Waiting> keys_;
};

}  // namespace veka
