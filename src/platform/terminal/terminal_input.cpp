#include "platform/terminal/terminal_input.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/posix/signal_handlers.h"
#include "platform/posix/termination.h"

namespace veka {

namespace {

// A change of size is told by SIGWINCH, but only to the terminal's foreground process group: a
// program reading a terminal that is not its controlling one is told nothing, and still sees a
// change within this time. Looking at every key poll would cost a system call each.
constexpr std::chrono::seconds kSizeLookInterval{1};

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
  const bool told = SignalHandlers::TakeResized();
  if (!told && now - size_looked_at_ < kSizeLookInterval) return false;
  size_looked_at_ = now;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  if (size.ws_row == LINES && size.ws_col == COLS) return false;
  resizeterm(size.ws_row, size.ws_col);
  return true;
}

TerminalInput::~TerminalInput() {
  if (watch_ >= 0) ::close(watch_);
}

void TerminalInput::Wait(Time now, Time until, int also) {
  timespec timeout{};
  const timespec* limit = nullptr;
  if (until != Time::max()) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(until - now, Time::duration::zero()));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timeout.tv_sec = static_cast<time_t>(seconds.count());
    timeout.tv_nsec = static_cast<long>((left - seconds).count());
    limit = &timeout;
  }
  short terminal_events = 0;
  const int ready = also < 0 && WatchOfTheTerminal() >= 0 ? WaitOnWatch(limit, terminal_events)
                                                            : WaitOnPoll(limit, also, terminal_events);
  empty_at_wait_end_ = ready == 0;
  if (ready < 0) size_looked_at_ = Time{};
  if (ready <= 0) return;
  if (TerminalHasGone(terminal_events)) RequestTermination(SIGHUP);
}

// A wait on the terminal alone, the one a screen makes tick after tick, goes through an epoll
// set that holds it for good: a poll puts the program on the terminal's wait queues afresh each
// time, which on a virtual machine was seen to cost a wait some 10 us of its 85.
int TerminalInput::WatchOfTheTerminal() {
  if (watch_tried_) return watch_;
  watch_tried_ = true;
  watch_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (watch_ < 0) return watch_;
  epoll_event terminal{};
  terminal.events = EPOLLIN;
  terminal.data.fd = STDIN_FILENO;
  if (::epoll_ctl(watch_, EPOLL_CTL_ADD, STDIN_FILENO, &terminal) != 0) {
    ::close(watch_);
    watch_ = -1;
  }
  return watch_;
}

int TerminalInput::WaitOnWatch(const timespec* limit, short& terminal_events) {
  epoll_event got{};
  const int ready = ::epoll_pwait2(watch_, &got, 1, limit, nullptr);
  if (ready < 0 && errno == ENOSYS) {
    // A kernel older than the call: poll from now on.
    ::close(watch_);
    watch_ = -1;
    return WaitOnPoll(limit, -1, terminal_events);
  }
  // The epoll bits of these events are poll's own.
  if (ready > 0) terminal_events = static_cast<short>(got.events & (EPOLLIN | EPOLLHUP | EPOLLERR));
  return ready;
}

int TerminalInput::WaitOnPoll(const timespec* limit, int also, short& terminal_events) {
  std::array<pollfd, 2> watched{{{STDIN_FILENO, POLLIN, 0}, {also, POLLIN, 0}}};
  const int ready = ::ppoll(watched.data(), also >= 0 ? 2 : 1, limit, nullptr);
  terminal_events = watched[0].revents;
  return ready;
}

}  // namespace veka
