#include "platform/terminal/terminal_sequences.h"

#include <array>
#include <vector>

#include "core/cp437.h"
#include "core/machine.h"
#include "core/pc_keys.h"

namespace veka {

namespace {

using Kind = SequenceMeaning::Kind;

// A number larger than any key code; longer digit runs are garbage and stop growing here.
constexpr int kNumberCeiling = 10'000'000;
constexpr int kAbsent = -1;

// The modifier field is 1 plus these bits.
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
constexpr int kModMeta = 8;
constexpr int kModCapsLock = 64;
constexpr int kModNumLock = 128;

// Event types of the kitty keyboard protocol.
constexpr int kEventRelease = 3;

// Key codes of the kitty keyboard protocol (Unicode private use area).
constexpr int kKittyEscape = 27;
constexpr int kKittyEnter = 13;
constexpr int kKittyTab = 9;
constexpr int kKittyBackspace = 127;
constexpr int kKittyF1 = 57364;
constexpr int kKittyF12 = 57375;
constexpr int kKittyKeypad0 = 57399;
constexpr int kKittyKeypad9 = 57408;
constexpr int kKittyKeypadEnter = 57414;
constexpr int kKittyKeypadLeft = 57417;
constexpr int kKittyKeypadDelete = 57426;
constexpr int kKittyLeftShift = 57441;
constexpr int kKittyLeftControl = 57442;
constexpr int kKittyLeftAlt = 57443;
constexpr int kKittyLeftMeta = 57446;
constexpr int kKittyRightShift = 57447;
constexpr int kKittyRightControl = 57448;
constexpr int kKittyRightAlt = 57449;
constexpr int kKittyRightMeta = 57452;
constexpr int kKittyLevel3Shift = 57453;

constexpr unsigned char kFirstPrintable = 32;
constexpr unsigned char kLastPrintable = 126;

// Parameters split at ';' into fields and at ':' into sub-fields; kAbsent where empty.
using Fields = std::vector<std::vector<int>>;

Fields SplitParameters(std::string_view text) {
  Fields fields(1, std::vector<int>(1, kAbsent));
  for (char c : text) {
    if (c == ';') {
      fields.emplace_back(1, kAbsent);
    } else if (c == ':') {
      fields.back().push_back(kAbsent);
    } else if (c >= '0' && c <= '9') {
      int& value = fields.back().back();
      if (value == kAbsent) value = 0;
      if (value < kNumberCeiling) value = value * 10 + (c - '0');
    }
  }
  return fields;
}

int FieldAt(const Fields& fields, std::size_t field, std::size_t sub, int fallback) {
  if (field >= fields.size() || sub >= fields[field].size()) return fallback;
  const int value = fields[field][sub];
  return value == kAbsent ? fallback : value;
}

// The modifier bits (without the 1 the protocol adds).
int ModifierBits(const Fields& fields) { return FieldAt(fields, 1, 0, 1) - 1; }
bool IsRelease(const Fields& fields) { return FieldAt(fields, 1, 1, 1) == kEventRelease; }

SequenceMeaning WithLocks(SequenceMeaning meaning, const Fields& fields) {
  if (FieldAt(fields, 1, 0, kAbsent) == kAbsent) return meaning;
  const int bits = ModifierBits(fields);
  meaning.has_lock_bits = true;
  meaning.lock_bits = static_cast<std::uint16_t>(((bits & kModCapsLock) ? kCapsLockBit : 0) |
                                                 ((bits & kModNumLock) ? kNumLockBit : 0));
  return meaning;
}

// Bracketed paste marks: ESC [ 200 ~ before the pasted text, ESC [ 201 ~ after it.
constexpr int kPasteStartNumber = 200;
constexpr int kPasteEndNumber = 201;

// The modifier the PC would have seen with a function or cursor key.
KeyModifier ModifierOf(const Fields& fields) {
  const int bits = ModifierBits(fields);
  return StrongestModifier((bits & kModShift) != 0, (bits & kModCtrl) != 0,
                           (bits & (kModAlt | kModMeta)) != 0);
}

SequenceMeaning Key(KeyToken key) {
  SequenceMeaning meaning;
  meaning.kind = Kind::kKey;
  meaning.key = std::move(key);
  return meaning;
}

// A key press, or nothing for its release; lock states either way.
SequenceMeaning Pressed(KeyToken key, const Fields& fields) {
  if (IsRelease(fields)) return WithLocks(SequenceMeaning{}, fields);
  return WithLocks(Key(std::move(key)), fields);
}

// The PC's cursor keys and the keys that share their codes, by the final byte, with the modifier
// the sequence carries.
SequenceMeaning CursorKey(char final_byte, const Fields& fields) {
  const KeyModifier modifier = ModifierOf(fields);
  auto cursor = [&](unsigned char scan_code) { return Pressed(PcCursorKey(scan_code, modifier), fields); };
  auto function = [&](int n) { return Pressed(PcFunctionKey(n, modifier), fields); };
  switch (final_byte) {
    case 'A': return cursor(kUpArrow);
    case 'B': return cursor(kDownArrow);
    case 'C': return cursor(kRightArrow);
    case 'D': return cursor(kLeftArrow);
    case 'H': return cursor(kHomeKey);
    case 'F': return cursor(kEndKey);
    case 'P': return function(1);
    case 'Q': return function(2);
    case 'R': return function(3);
    case 'S': return function(4);
    case 'M': return Pressed(KeyToken::Char(kEnter), fields);  // keypad Enter
    default: return {};
  }
}

// ESC [ number ~ : the editing keys and F1..F12 of VT220-style terminals, with their modifier,
// and the bracketed paste marks.
SequenceMeaning TildeKey(const Fields& fields) {
  struct Code {
    int number;
    bool function_key;
    int key;  // the function key's number, or the scan code of an editing key
  };
  static constexpr std::array<Code, 20> kCodes = {{
      {1, false, kHomeKey},    {2, false, kInsertKey},   {3, false, kDeleteKey}, {4, false, kEndKey},
      {5, false, kPageUpKey},  {6, false, kPageDownKey}, {7, false, kHomeKey},   {8, false, kEndKey},
      {11, true, 1},           {12, true, 2},            {13, true, 3},          {14, true, 4},
      {15, true, 5},           {17, true, 6},            {18, true, 7},          {19, true, 8},
      {20, true, 9},           {21, true, 10},           {23, true, 11},         {24, true, 12},
  }};
  const int number = FieldAt(fields, 0, 0, kAbsent);
  if (number == kPasteStartNumber || number == kPasteEndNumber) {
    SequenceMeaning meaning;
    meaning.kind = number == kPasteStartNumber ? Kind::kPasteStart : Kind::kPasteEnd;
    return meaning;
  }
  const KeyModifier modifier = ModifierOf(fields);
  for (const Code& code : kCodes) {
    if (code.number != number) continue;
    return Pressed(code.function_key ? PcFunctionKey(code.key, modifier)
                                     : PcCursorKey(static_cast<unsigned char>(code.key), modifier),
                   fields);
  }
  return WithLocks(SequenceMeaning{}, fields);
}

std::uint16_t ModifierKeyBit(int code) {
  switch (code) {
    case kKittyLeftShift: return kLeftShiftBit;
    case kKittyRightShift: return kRightShiftBit;
    case kKittyLeftControl:
    case kKittyRightControl: return kCtrlBit;
    case kKittyLeftAlt:
    case kKittyRightAlt:
    case kKittyLeftMeta:
    case kKittyRightMeta:
    case kKittyLevel3Shift: return kAltBit;
    default: return 0;
  }
}

// The keypad keys the kitty protocol reports apart from the main keys, in code order.
KeyToken KeypadKey(int code) {
  if (code >= kKittyKeypad0 && code <= kKittyKeypad9) {
    return KeyToken::Char(static_cast<unsigned char>('0' + code - kKittyKeypad0));
  }
  static constexpr std::array<unsigned char, 5> kSymbols = {'.', '/', '*', '-', '+'};
  const int symbol = code - kKittyKeypad9 - 1;
  if (symbol >= 0 && symbol < static_cast<int>(kSymbols.size())) {
    return KeyToken::Char(kSymbols[static_cast<std::size_t>(symbol)]);
  }
  if (code == kKittyKeypadEnter) return KeyToken::Char(kEnter);
  static const std::array<unsigned char, 10> kMoves = {kLeftArrow,   kRightArrow, kUpArrow,
                                                       kDownArrow,   kPageUpKey,  kPageDownKey,
                                                       kHomeKey,     kEndKey,     kInsertKey,
                                                       kDeleteKey};
  if (code >= kKittyKeypadLeft && code <= kKittyKeypadDelete) {
    return KeyToken::Extended(kMoves[static_cast<std::size_t>(code - kKittyKeypadLeft)]);
  }
  return {};
}

// A text key of the kitty protocol: the code is the unshifted key, so apply Shift, Caps Lock
// and Ctrl the way the keyboard would have.
KeyToken TextKey(int code, const Fields& fields) {
  const int bits = ModifierBits(fields);
  int c = code;
  const int shifted = FieldAt(fields, 0, 1, kAbsent);
  const bool shift = (bits & kModShift) != 0;
  if (shift && shifted >= kFirstPrintable && shifted <= kLastPrintable) {
    c = shifted;
  } else if (c >= 'a' && c <= 'z' && shift != ((bits & kModCapsLock) != 0)) {
    c = c - 'a' + 'A';
  }
  const bool has_control_form = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= '_');
  if ((bits & kModCtrl) != 0 && has_control_form) c &= 0x1F;
  return KeyToken::Char(static_cast<unsigned char>(c));
}

// The character a text key beyond ASCII types: the shifted one the protocol reports with Shift.
int ShiftedCode(int code, const Fields& fields) {
  const int shifted = FieldAt(fields, 0, 1, kAbsent);
  return (ModifierBits(fields) & kModShift) != 0 && shifted > 0 ? shifted : code;
}

// ESC [ code ; modifiers u : one key event of the kitty keyboard protocol.
SequenceMeaning KittyKey(const Fields& fields) {
  const int code = FieldAt(fields, 0, 0, kAbsent);
  if (const std::uint16_t bit = ModifierKeyBit(code); bit != 0) {
    SequenceMeaning meaning;
    meaning.kind = Kind::kModifier;
    meaning.modifier_bit = bit;
    meaning.pressed = !IsRelease(fields);
    return WithLocks(meaning, fields);
  }
  if (code == kKittyEscape) {
    if (IsRelease(fields)) return WithLocks(SequenceMeaning{}, fields);
    SequenceMeaning meaning;
    meaning.kind = Kind::kEscapeKey;
    return WithLocks(meaning, fields);
  }
  if (code == kKittyEnter) return Pressed(KeyToken::Char(kEnter), fields);
  if (code == kKittyTab) return Pressed(KeyToken::Char(kTab), fields);
  if (code == kKittyBackspace || code == kBackspace) return Pressed(KeyToken::Char(kBackspace), fields);
  if (code >= kFirstPrintable && code <= kLastPrintable) return Pressed(TextKey(code, fields), fields);
  if (const int typed = Cp437OfTyped(static_cast<char32_t>(ShiftedCode(code, fields))); typed >= 0) {
    return Pressed(KeyToken::Char(static_cast<unsigned char>(typed)), fields);
  }
  if (code >= kKittyF1 && code <= kKittyF12) {
    return Pressed(PcFunctionKey(code - kKittyF1 + 1, ModifierOf(fields)), fields);
  }
  if (KeyToken key = KeypadKey(code); !key.empty()) return Pressed(std::move(key), fields);
  // Caps Lock, Num Lock and everything else: no key token, only the lock states.
  return WithLocks(SequenceMeaning{}, fields);
}

}  // namespace

SequenceMeaning InterpretControlSequence(std::string_view parameters, char final_byte) {
  const char marker = parameters.empty() ? '\0' : parameters.front();
  if (marker == '?') {
    SequenceMeaning meaning;
    if (final_byte == 'u') meaning.kind = Kind::kKittyFlagsReply;
    if (final_byte == 'c') meaning.kind = Kind::kDeviceAttributes;
    return meaning;
  }
  // Other private markers are answers or settings, never keys.
  if (marker == '<' || marker == '=' || marker == '>') return {};
  const Fields fields = SplitParameters(parameters);
  if (final_byte == 'u') return KittyKey(fields);
  if (final_byte == '~') return TildeKey(fields);
  // A cursor key carries no number or the 1 that only makes room for the modifiers.
  const int first = FieldAt(fields, 0, 0, 1);
  if (first != 1) return {};
  if (final_byte == 'Z') return Pressed(KeyToken::Extended(kBackTabKey), fields);  // Shift+Tab
  return CursorKey(final_byte, fields);
}

SequenceMeaning InterpretSs3(char final_byte) {
  // Keypad keys in application mode: digits and operators must still type themselves.
  if (final_byte >= 'p' && final_byte <= 'y') {
    return Key(KeyToken::Char(static_cast<unsigned char>('0' + final_byte - 'p')));
  }
  switch (final_byte) {
    case 'j': return Key(KeyToken::Char('*'));
    case 'k': return Key(KeyToken::Char('+'));
    case 'l': return Key(KeyToken::Char(','));
    case 'm': return Key(KeyToken::Char('-'));
    case 'n': return Key(KeyToken::Char('.'));
    case 'o': return Key(KeyToken::Char('/'));
    case 'X': return Key(KeyToken::Char('='));
    default: return CursorKey(final_byte, Fields(1, std::vector<int>(1, kAbsent)));
  }
}

SequenceMeaning InterpretLinuxFunctionKey(char final_byte) {
  if (final_byte < 'A' || final_byte > 'E') return {};
  return Key(KeyToken::FunctionKey(final_byte - 'A' + 1));
}

}  // namespace veka
