#pragma once

#include <chrono>

#include "platform/terminal/key_decoder.h"

namespace veka {

// Reads what the terminal sent, through the terminal library, without ever waiting for it.
class TerminalInput {
 public:
  // Everything waiting, into the decoder. True when the terminal's size changed.
  static bool Drain(KeyDecoder& decoder, KeyDecoder::Time now);
  // Sleeps until the terminal has something to read or the time is up; a signal ends it early.
  // A terminal that has gone away (its window closed) counts as a hang-up signal.
  static void Wait(std::chrono::milliseconds at_most);
};

}  // namespace veka
