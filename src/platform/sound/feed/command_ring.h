#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace veka {

// A fixed ring from one producer thread to one consumer thread, without locks: the audio callback
// may neither block nor wait for the program's thread. A slot is written before the head that
// publishes it and read before the tail that frees it.
template <typename T, std::size_t kCapacity>
class CommandRing {
  static_assert(kCapacity > 0 && (kCapacity & (kCapacity - 1)) == 0, "capacity is a power of two");

 public:
  // Producer side. False when the ring is full.
  bool TryPush(const T& value) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == kCapacity) return false;
    slots_[head % kCapacity] = value;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: true when nothing waits to be taken.
  bool IsEmpty() const {
    return tail_.load(std::memory_order_relaxed) == head_.load(std::memory_order_acquire);
  }

  // Consumer side. False when the ring is empty.
  bool TryPop(T& value) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    value = slots_[tail % kCapacity];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, kCapacity> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace veka
