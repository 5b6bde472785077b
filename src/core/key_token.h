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
// Shift+Tab.
inline constexpr unsigned char kBackTabScanCode = 15;

// One read of the keyboard: empty, one character, or 0 plus a scan code. A one-byte token also
// knows whether it is a character or a function key: code page 437 puts letters such as à and å on
// 133..142, the codes of F1..F10, and a typed à must never act as F1.
class KeyToken {
 public:
  KeyToken() = default;

  // A typed character, or the character a key gives (Enter 13, Backspace 8, Tab 9, Escape 27).
  static KeyToken Char(unsigned char c) { return KeyToken(std::string(1, static_cast<char>(c)), false); }
  // F1..F10: the single codes 133..142.
  static KeyToken FunctionKey(int n) {
    return KeyToken(std::string(1, static_cast<char>(kF1 + n - 1)), true);
  }
  static KeyToken Extended(unsigned char scan_code) {
    std::string bytes(2, '\0');
    bytes[1] = static_cast<char>(scan_code);
    return KeyToken(bytes, false);
  }

  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

  // The code of the first character, or -1 for the empty token.
  int First() const { return bytes_.empty() ? -1 : static_cast<unsigned char>(bytes_[0]); }
  // A character, never a function key.
  bool IsCharacter() const { return bytes_.size() == 1 && !function_key_; }
  bool IsChar(unsigned char c) const { return IsCharacter() && First() == c; }
  bool IsF1() const { return FunctionKeyNumber() == 1; }
  bool IsExtended() const { return bytes_.size() == 2; }
  int ScanCode() const { return IsExtended() ? static_cast<unsigned char>(bytes_[1]) : -1; }
  // 1..10 for F1..F10, else 0.
  int FunctionKeyNumber() const { return function_key_ ? First() - kF1 + 1 : 0; }

  friend bool operator==(const KeyToken&, const KeyToken&) = default;

 private:
  KeyToken(std::string bytes, bool function_key) : bytes_(std::move(bytes)), function_key_(function_key) {}
  std::string bytes_;
  bool function_key_ = false;
};

}  // namespace veka
