#pragma once

#include <chrono>

#include "platform/terminal/key_decoder.h"

namespace veka {

// Reads what the terminal sent, through the terminal library, without ever waiting for it.
class TerminalInput {
 public:
  // Everything waiting, into the decoder. True when the terminal's size changed.
  static bool Drain(KeyDecoder& decoder, KeyDecoder::Time now);
  // Sleeps until the terminal has something to read or `until` has come (never, for the time
  // point's max); a signal ends it early. A terminal that has gone away (its window closed)
  // counts as a hang-up signal.
  static void Wait(KeyDecoder::Time now, KeyDecoder::Time until);
};

}  // namespace veka
