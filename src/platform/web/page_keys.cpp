/*
 * Turns a key record from the page into the PC's key token by its kind, giving an empty token for
 * whatever has no PC counterpart.
 */
#include "platform/web/page_keys.h"

#include "core/cp437.h"
#include "core/pc_keys.h"

namespace veka {

namespace {

constexpr int kLastAscii = 0x7F;
constexpr unsigned char kDelete = 0x7F;

KeyModifier ModifierOf(int bits) {
  return StrongestModifier((bits & kPageShift) != 0, (bits & kPageCtrl) != 0, (bits & kPageAlt) != 0);
}

KeyToken CharacterToken(int code_point) {
  // Tested ahead of the ASCII range, which would otherwise let 0x7F through unchanged.
  if (code_point == kDelete) return KeyToken::Char(kBackspace);
  // A NUL would look like the first half of an extended key.
  if (code_point <= 0) return {};
  if (code_point <= kLastAscii) return KeyToken::Char(static_cast<unsigned char>(code_point));
  const int code = Cp437OfTyped(static_cast<char32_t>(code_point));
  if (code < 0) return {};
  return KeyToken::Char(static_cast<unsigned char>(code));
}

}  // namespace

KeyToken TokenOfPageKey(const page::KeyRecord& record) {
  switch (record.kind) {
    case kPageCharacter:
      return CharacterToken(record.value);
    case kPageFunctionKey:
      return PcFunctionKey(record.value, ModifierOf(record.modifiers));
    case kPageCursorKey:
      // The cast below keeps only the low byte, so without this check 0x148 would pass for scan
      // code 0x48.
      if (record.value <= 0 || record.value > 0xFF) return {};
      return PcCursorKey(static_cast<unsigned char>(record.value), ModifierOf(record.modifiers));
    default:
      return {};
  }
}

}  // namespace veka
