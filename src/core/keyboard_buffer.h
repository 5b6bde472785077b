#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/key_token.h"

namespace veka {

// How a key reached the keyboard buffer.
enum class KeyArrival {
  kTyped,     // typed while the program was busy (sending, sweeping)
  kTogether,  // came with others while the program waited for keys
  kPasted,    // part of a paste
};

// How a key a machine read came: pasted, with others while the program waited for keys, or
// typed while it was busy.
constexpr KeyArrival ArrivalOf(bool pasted, bool while_waiting) {
  if (pasted) return KeyArrival::kPasted;
  return while_waiting ? KeyArrival::kTogether : KeyArrival::kTyped;
}

// The most a machine spends at one look at its keyboard taking what came in: a flood is taken a
// piece at a time between the program's other work, so drawing and the next tone never wait for
// the end of it. A 10 MB paste through tmux is read in about a second with this (1.6 s with 4 ms),
// and while input floods in a tone's return is never later than this.
inline constexpr std::chrono::milliseconds kMostReadingPerLook{8};

// The PC's keyboard buffer, the one every machine feeds with the keys it reads and how they came.
//
// - A key typed while the program is busy is lost when fifteen keys already wait, so keys
//   hammered during a long test never put F1 minutes behind the sound.
// - Keys that came together while the program waited for them, and pastes, are kept whole, up to
//   kKeptCapacity keys; what comes beyond that is dropped and counted (TakeDropped), so the
//   machine can say so instead of losing text silently.
// - F1 typed (not pasted) is never refused for a full buffer, and drops every key a paste left
//   waiting, and a burst's keys too when they fill more than the PC's fifteen places: whatever
//   came before it, it acts within the time of a few keys. A short burst stays before it, as
//   keys typed one by one do, since a PC would have kept those too.
// - The Insert key switches the PC's Insert bit, as the BIOS did, and waits like any key.
class KeyboardBuffer {
 public:
  static constexpr std::size_t kTypedCapacity = 15;
  // A few pages of text. Each waiting key takes sizeof(Waiting) bytes (4), so a full buffer
  // holds a quarter of a megabyte.
  static constexpr std::size_t kKeptCapacity = 65536;

  // False when the key was not taken.
  bool Push(const KeyToken& key, KeyArrival arrival);
  // The oldest waiting key, or an empty token.
  KeyToken Pop();
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

  // kInsertBit while the Insert toggle is on, else 0.
  std::uint16_t InsertBit() const { return insert_bit_; }
  // Keys of pastes and bursts dropped for want of room since the last call.
  std::size_t TakeDropped();

 private:
  // A token in the fewest bytes: one or two bytes, and whether a one-byte one is a function key.
  struct Waiting {
    std::uint8_t first;
    std::uint8_t second;
    std::uint8_t kind;
    std::uint8_t kept;  // how it came, for F1: kTypedKey, kBurstKey or kPastedKey
  };
  static constexpr std::uint8_t kTypedKey = 0;
  static constexpr std::uint8_t kBurstKey = 1;
  static constexpr std::uint8_t kPastedKey = 2;
  static std::uint8_t KeptKindOf(KeyArrival arrival);
  static Waiting Pack(const KeyToken& key, std::uint8_t kept);
  static KeyToken Unpack(const Waiting& waiting);
  void DropWhatCouldNotHaveBeenTyped();

  std::deque<Waiting> keys_;
  std::uint16_t insert_bit_ = 0;
  std::size_t dropped_ = 0;
};

}  // namespace veka
