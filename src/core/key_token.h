#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veka {

// Character codes the function keys deliver, one byte each.
inline constexpr unsigned char kF1 = 133;
inline constexpr unsigned char kF2 = 134;
inline constexpr unsigned char kF3 = 135;
inline constexpr unsigned char kF4 = 136;
inline constexpr unsigned char kF5 = 137;
inline constexpr unsigned char kF6 = 138;
inline constexpr unsigned char kF7 = 139;
inline constexpr unsigned char kF8 = 140;
inline constexpr unsigned char kF9 = 141;
inline constexpr unsigned char kF10 = 142;

inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kTab = 9;
inline constexpr unsigned char kEnter = 13;
inline constexpr unsigned char kEscape = 27;

// Scan codes of extended keys, the second byte after a 0.
inline constexpr unsigned char kUpArrow = 72;
inline constexpr unsigned char kLeftArrow = 75;
inline constexpr unsigned char kRightArrow = 77;
inline constexpr unsigned char kDownArrow = 80;
inline constexpr unsigned char kHomeKey = 71;
inline constexpr unsigned char kPageUpKey = 73;
inline constexpr unsigned char kEndKey = 79;
inline constexpr unsigned char kPageDownKey = 81;
inline constexpr unsigned char kInsertKey = 82;
inline constexpr unsigned char kDeleteKey = 83;

// One read of the keyboard: empty, one character, or 0 plus a scan code.
class KeyToken {
 public:
  KeyToken() = default;

  static KeyToken Char(unsigned char c) { return KeyToken(std::string(1, static_cast<char>(c))); }
  static KeyToken FunctionKey(int n) { return Char(static_cast<unsigned char>(kF1 + n - 1)); }
  static KeyToken Extended(unsigned char scan_code) {
    std::string bytes(2, '\0');
    bytes[1] = static_cast<char>(scan_code);
    return KeyToken(bytes);
  }

  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

  // The code of the first character, or -1 for the empty token.
  int First() const { return bytes_.empty() ? -1 : static_cast<unsigned char>(bytes_[0]); }
  bool IsChar(unsigned char c) const { return bytes_.size() == 1 && First() == c; }
  bool IsF1() const { return First() == kF1; }
  bool IsExtended() const { return bytes_.size() == 2; }
  int ScanCode() const { return IsExtended() ? static_cast<unsigned char>(bytes_[1]) : -1; }
  // 1..10 for F1..F10, else 0.
  int FunctionKeyNumber() const {
    if (bytes_.size() != 1 || First() < kF1 || First() > kF10) return 0;
    return First() - kF1 + 1;
  }

  friend bool operator==(const KeyToken&, const KeyToken&) = default;

 private:
  explicit KeyToken(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;
};

}  // namespace veka
