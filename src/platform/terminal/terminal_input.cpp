#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/terminal/curses_keys.h"
#include "platform/posix/termination.h"

namespace veka {

bool TerminalInput::Drain(KeyDecoder& decoder, KeyDecoder::Time now) {
  bool resized = false;
  for (;;) {
    wint_t c = 0;
    const int kind = wget_wch(stdscr, &c);
    if (kind == ERR) return resized;
    if (kind == KEY_CODE_YES) {
      if (c == KEY_RESIZE) {
        resized = true;
        continue;
      }
      const KeyToken key = TokenForCursesKey(static_cast<int>(c));
      if (!key.empty()) decoder.FeedKey(key, now);
      continue;
    }
    decoder.Feed(static_cast<char32_t>(c), now);
  }
}

void TerminalInput::Wait(std::chrono::milliseconds at_most) {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  const int timeout = static_cast<int>(std::max<long long>(0, at_most.count()));
  if (::poll(&terminal, 1, timeout) <= 0) return;
  // Without this, a closed terminal would make every poll return at once: a busy loop.
  if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) RequestTermination(SIGHUP);
}

}  // namespace veka
