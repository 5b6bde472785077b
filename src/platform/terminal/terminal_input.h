#pragma once

#include <time.h>

#include <chrono>
#include <cstddef>

#include "platform/terminal/key_decoder.h"

namespace veka {

// Reads what the terminal sent straight from its descriptor, a piece at a time and never waiting
// for it, and notices when the terminal's size changed.
class TerminalInput {
 public:
  using Time = KeyDecoder::Time;

  // The most one read takes. A paste of many megabytes is read piece by piece between the
  // program's other work, so the screen and the sound never wait for the end of it, and what the
  // decoder holds between two takes stays within this many keys.
  static constexpr std::size_t kPieceBytes = 16384;

  // One piece of what waits, into the decoder. True when it read something, so more may wait;
  // when the terminal had nothing more, the decoder is told so. Right after a wait that ran its
  // time out the terminal is known to have had nothing, and is not asked again: what came in
  // since is there for the next read, at the latest after the next wait, which ends at once.
  bool ReadPiece(KeyDecoder& decoder, Time now);
  // Once the terminal library has started: it must never look at the descriptor itself, or it
  // would break off drawing whenever input waits, and a flowing paste would freeze the screen.
  static void TakeOver();
  // Whether the terminal has sent something not read yet.
  static bool HasInput();
  // True once after the terminal's size changed (looked at when the terminal says so, and
  // now and then; not at every call).
  bool TakeResize(Time now);
  // Sleeps until the terminal has something to read or `until` has come (never, for the time
  // point's max); a signal ends it early. A terminal that has gone away (its window closed)
  // counts as a hang-up signal. After a signal (the continue after a stop, say) the size is
  // looked at next time. With `also` (a descriptor, or -1 for none) turning readable, it ends as well.
  void Wait(Time now, Time until, int also = -1);

  TerminalInput() = default;
  ~TerminalInput();
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

 private:
  int WatchOfTheTerminal();
  int WaitOnWatch(const timespec* limit, short& terminal_events);
  int WaitOnPoll(const timespec* limit, int also, short& terminal_events);

  int watch_ = -1;  // an epoll set holding the terminal, once made
  bool watch_tried_ = false;
  Time size_looked_at_{};
  bool empty_at_wait_end_ = false;  // the last wait ran its time out with nothing to read
};

}  // namespace veka
