#include "platform/terminal/utf8_reader.h"

namespace veka {

namespace {

constexpr std::uint8_t kLowestContinuation = 0x80;
constexpr std::uint8_t kHighestContinuation = 0xBF;
constexpr std::uint8_t kContinuationBits = 0x3F;
constexpr int kBitsPerContinuation = 6;

}  // namespace

std::optional<char32_t> Utf8Reader::Take(std::uint8_t byte) {
  if (missing_ > 0) {
    if (byte >= next_low_ && byte <= next_high_) {
      partial_ = (partial_ << kBitsPerContinuation) | (byte & kContinuationBits);
      next_low_ = kLowestContinuation;
      next_high_ = kHighestContinuation;
      if (--missing_ == 0) return partial_;
      return std::nullopt;
    }
    // The sequence is broken off; this byte starts afresh.
    missing_ = 0;
  }
  if (byte < kLowestContinuation) return static_cast<char32_t>(byte);
  Starts(byte);
  return std::nullopt;
}

void Utf8Reader::Starts(std::uint8_t byte) {
  next_low_ = kLowestContinuation;
  next_high_ = kHighestContinuation;
  if (byte >= 0xC2 && byte <= 0xDF) {
    partial_ = byte & 0x1F;
    missing_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    partial_ = byte & 0x0F;
    missing_ = 2;
    if (byte == 0xE0) next_low_ = 0xA0;   // below: overlong
    if (byte == 0xED) next_high_ = 0x9F;  // above: the surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    partial_ = byte & 0x07;
    missing_ = 3;
    if (byte == 0xF0) next_low_ = 0x90;   // below: overlong
    if (byte == 0xF4) next_high_ = 0x8F;  // above: beyond U+10FFFF
  } else {
    // A continuation byte with nothing to continue, or one that never starts anything.
    missing_ = 0;
  }
}

}  // namespace veka
