#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "core/key_token.h"
#include "core/pc_keys.h"

namespace veka::fuzz {

// Keys as a restless user types them: mostly the keys the screens know, now and then any byte or
// scan code at all. Only the engine's raw output is used (its sequence is fixed by the standard),
// so a seed gives the same keys with every compiler and library.
class RandomKeys {
 public:
  explicit RandomKeys(std::uint64_t seed) : engine_(seed) {}

  KeyToken Next() {
    int pick = Below(kTotalWeight);
    for (const Kind& kind : kKinds) {
      if (pick < kind.weight) return Make(kind.what);
      pick -= kind.weight;
    }
    return KeyToken::FunctionKey(1);
  }

  // True at about one poll in four: the user types nothing this time.
  bool IdleNow() { return Below(kIdleOdds) == 0; }
  // True now and then: the user pastes text instead of typing.
  bool PasteNow() { return Below(kPasteOdds) == 0; }
  // Text a user may paste: words, digits, blanks and line ends, now and then a long run.
  std::string PasteText() {
    static const std::string kPasted = "cq de paris 73 ?/=.,\r\t";
    std::string text(static_cast<std::size_t>(1 + Below(Below(8) == 0 ? 4000 : 40)), ' ');
    for (char& c : text) c = kPasted[static_cast<std::size_t>(Below(static_cast<int>(kPasted.size())))];
    return text;
  }
  // True now and then: the next keys come in a burst, typed all at once.
  bool BurstNow() { return Below(kBurstOdds) == 0; }
  int BurstLength() { return 5 + Below(20); }

 private:
  enum class What { kF1, kOtherFunctionKey, kDigit, kEnter, kArrow, kOtherExtended, kLetter,
                    kEditKey, kPunctuation, kAnyByte, kAnyScanCode, kCp437Letter, kModifiedKey };
  struct Kind {
    int weight;
    What what;
  };
  static constexpr Kind kKinds[] = {
      {14, What::kF1},     {6, What::kOtherFunctionKey}, {30, What::kDigit},
      {8, What::kEnter},   {10, What::kArrow},           {2, What::kOtherExtended},
      {12, What::kLetter}, {3, What::kEditKey},          {5, What::kPunctuation},
      {5, What::kAnyByte}, {2, What::kAnyScanCode}, {3, What::kCp437Letter},
      {3, What::kModifiedKey},
  };
  static constexpr int kTotalWeight = [] {
    int total = 0;
    for (const Kind& k : kKinds) total += k.weight;
    return total;
  }();
  static constexpr int kBurstOdds = 60;
  static constexpr int kPasteOdds = 200;
  static constexpr int kIdleOdds = 4;

  int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }
  unsigned char Byte(int n) { return static_cast<unsigned char>(Below(n)); }

  KeyToken Make(What what) {
    static constexpr unsigned char kArrows[] = {kUpArrow, kDownArrow, kLeftArrow, kRightArrow};
    static constexpr unsigned char kOthers[] = {kHomeKey, kEndKey, kPageUpKey, kPageDownKey,
                                                kInsertKey, kDeleteKey};
    static constexpr unsigned char kEdits[] = {kEscape, kBackspace, kTab};
    static const std::string kPunctuation = " .,?/-+=*!'\"();:";
    switch (what) {
      case What::kF1: return KeyToken::FunctionKey(1);
      case What::kOtherFunctionKey: return KeyToken::FunctionKey(2 + Below(9));
      case What::kDigit: return KeyToken::Char(static_cast<unsigned char>('0' + Below(10)));
      case What::kEnter: return KeyToken::Char(kEnter);
      case What::kArrow: return KeyToken::Extended(kArrows[Below(4)]);
      case What::kOtherExtended: return KeyToken::Extended(kOthers[Below(6)]);
      case What::kLetter: {
        const unsigned char letter = static_cast<unsigned char>('a' + Below(26));
        return KeyToken::Char(Below(2) ? letter : static_cast<unsigned char>(letter - 'a' + 'A'));
      }
      case What::kEditKey: return KeyToken::Char(kEdits[Below(3)]);
      case What::kPunctuation:
        return KeyToken::Char(static_cast<unsigned char>(kPunctuation[static_cast<std::size_t>(
            Below(static_cast<int>(kPunctuation.size())))]));
      case What::kAnyByte: return KeyToken::Char(Byte(256));
      case What::kAnyScanCode: return KeyToken::Extended(Byte(256));
      // é, à, å ... on the codes of F1..F10 too, where a typed letter must never act as a key.
      case What::kCp437Letter: return KeyToken::Char(static_cast<unsigned char>(128 + Below(128)));
      case What::kModifiedKey: {
        static constexpr KeyModifier kModifiers[] = {KeyModifier::kNone, KeyModifier::kShift,
                                                     KeyModifier::kCtrl, KeyModifier::kAlt};
        const KeyModifier modifier = kModifiers[Below(4)];
        static constexpr unsigned char kCursorKeys[] = {kUpArrow, kDownArrow, kLeftArrow, kRightArrow,
                                                        kHomeKey, kEndKey, kPageUpKey, kPageDownKey,
                                                        kInsertKey, kDeleteKey};
        if (Below(2) == 0) return PcFunctionKey(1 + Below(12), modifier);
        return PcCursorKey(kCursorKeys[Below(10)], modifier);
      }
    }
    return KeyToken::FunctionKey(1);
  }

  std::mt19937_64 engine_;
};

// A key as a failure message shows it: F1, Up, Enter, 'a', byte 200, scan 33.
inline std::string Describe(const KeyToken& key) {
  if (key.empty()) return "(none)";
  if (const int f = key.FunctionKeyNumber(); f != 0) return "F" + std::to_string(f);
  if (key.IsExtended()) {
    switch (key.ScanCode()) {
      case kUpArrow: return "Up";
      case kDownArrow: return "Down";
      case kLeftArrow: return "Left";
      case kRightArrow: return "Right";
      default: return "scan " + std::to_string(key.ScanCode());
    }
  }
  const int c = key.First();
  if (c == kEnter) return "Enter";
  if (c == kEscape) return "Escape";
  if (c == kBackspace) return "Backspace";
  if (c > 32 && c < 127) return std::string("'") + static_cast<char>(c) + "'";
  if (c == ' ') return "Space";
  return "byte " + std::to_string(c);
}

}  // namespace veka::fuzz
