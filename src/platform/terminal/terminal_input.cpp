#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/posix/termination.h"

namespace veka {

namespace {

// A resize is seen within this time; looking at every key poll would cost a system call each.
constexpr std::chrono::milliseconds kSizeLookInterval{50};

// Without this, a closed terminal would make every poll return at once: a busy loop.
bool TerminalHasGone(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

}  // namespace

bool TerminalInput::ReadPiece(KeyDecoder& decoder, Time now) {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  const bool known_empty = std::exchange(empty_at_wait_end_, false);
  if (known_empty || ::poll(&terminal, 1, 0) <= 0 || (terminal.revents & POLLIN) == 0) {
    if (TerminalHasGone(terminal.revents)) RequestTermination(SIGHUP);
    decoder.NothingMore(now);
    return false;
  }
  // The terminal is in raw mode with a minimum of one byte: a read that poll said is ready
  // returns at once with what is there, never more than asked.
  std::array<char, kPieceBytes> piece;
  const ssize_t got = ::read(STDIN_FILENO, piece.data(), piece.size());
  if (got <= 0) {
    if (got == 0) RequestTermination(SIGHUP);
    decoder.NothingMore(now);
    return false;
  }
  // A terminal hands over a few kilobytes per read however much waits, so a short read does not
  // mean the terminal is empty: only the next poll can tell.
  decoder.FeedBytes(std::string_view(piece.data(), static_cast<std::size_t>(got)), now);
  return true;
}

bool TerminalInput::HasInput() {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  return ::poll(&terminal, 1, 0) > 0 && (terminal.revents & POLLIN) != 0;
}

void TerminalInput::TakeOver() { typeahead(-1); }

bool TerminalInput::TakeResize(Time now) {
  if (now - size_looked_at_ < kSizeLookInterval) return false;
  size_looked_at_ = now;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  if (size.ws_row == LINES && size.ws_col == COLS) return false;
  resizeterm(size.ws_row, size.ws_col);
  return true;
}

void TerminalInput::Wait(Time now, Time until, int also) {
  std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {also, POLLIN, 0}}};
  pollfd& terminal = watched[0];
  timespec timeout{};
  const timespec* limit = nullptr;
  if (until != Time::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(until - now, Time::duration::zero()));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timeout.tv_sec = static_cast<time_t>(seconds.count());
    timeout.tv_nsec = static_cast<long>((left - seconds).count());
    limit = &timeout;
  }
  const int ready = ::ppoll(watched.data(), also >= 0 ? 2 : 1, limit, nullptr);
  empty_at_wait_end_ = ready == 0;
  if (ready < 0) size_looked_at_ = Time{};
  if (ready <= 0) return;
  if (TerminalHasGone(terminal.revents)) RequestTermination(SIGHUP);
}

}  // namespace veka
