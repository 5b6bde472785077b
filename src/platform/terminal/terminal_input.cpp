#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <time.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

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

void TerminalInput::Wait(KeyDecoder::Time now, KeyDecoder::Time until) {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  timespec timeout{};
  const timespec* limit = nullptr;
  if (until != KeyDecoder::Time::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(until - now, KeyDecoder::Time::duration::zero()));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timeout.tv_sec = static_cast<time_t>(seconds.count());
    timeout.tv_nsec = static_cast<long>((left - seconds).count());
    limit = &timeout;
  }
  if (::ppoll(&terminal, 1, limit, nullptr) <= 0) return;
  // Without this, a closed terminal would make every poll return at once: a busy loop.
  if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) RequestTermination(SIGHUP);
}

}  // namespace veka
