#pragma once

#include <cstdint>
#include <string_view>

#include "core/key_token.h"

namespace veka {

// What one escape sequence from the terminal means to the program.
struct SequenceMeaning {
  enum class Kind {
    kNothing,           // unknown, a key release, or a key the PC did not have
    kKey,               // a key token
    kEscapeKey,         // the Escape key itself (the kitty keyboard protocol reports it so)
    kModifier,          // a modifier key went down or up
    kKittyFlagsReply,   // the terminal answered the kitty keyboard protocol query
    kDeviceAttributes,  // the terminal answered the device attributes query
    kPasteStart,        // bracketed paste: the pasted text follows
    kPasteEnd,          // bracketed paste: the pasted text is over
  };
  Kind kind = Kind::kNothing;
  KeyToken key;
  // For kModifier: the PC shift bit of the key and whether it is now held.
  std::uint16_t modifier_bit = 0;
  bool pressed = false;
  // The lock states the sequence reported (caps and num lock bits), when it carried any.
  bool has_lock_bits = false;
  std::uint16_t lock_bits = 0;
};

// A control sequence: ESC [ then `parameters` (bytes 0x20..0x3F) and the final byte.
SequenceMeaning InterpretControlSequence(std::string_view parameters, char final_byte);
// ESC O and its final byte (cursor and keypad keys in application mode).
SequenceMeaning InterpretSs3(char final_byte);
// The Linux console's function keys: ESC [ [ A .. E.
SequenceMeaning InterpretLinuxFunctionKey(char final_byte);

}  // namespace veka
