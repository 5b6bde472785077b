#include "platform/terminal/terminal_session.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/posix/terminal_rescue.h"

namespace veka {

namespace {

// ncurses waits this long after an Escape for the rest of a sequence; the default is a second.
constexpr int kEscapeDelayMs = 25;
// Pasted text then comes between two marks, so that it can be kept whole; terminals that do not
// know the mode ignore the request.
constexpr char kBracketedPasteOn[] = "\x1b[?2004h";
constexpr char kBracketedPasteOff[] = "\x1b[?2004l";

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A terminfo string, or empty where the terminal has none.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

void ResetBytes(std::string& bytes) {
  bytes += kBracketedPasteOff;
  for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) bytes += Capability(name);
}

}  // namespace

bool EnsureUtf8Locale(std::string& why_not) {
  std::setlocale(LC_ALL, "");
  // Numbers are printed by the program's own rules, never with a locale's decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  if (CodesetIsUtf8()) return true;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && CodesetIsUtf8()) return true;
  why_not =
      "the box characters need a UTF-8 locale, and C.UTF-8 is not available here. "
      "Set one, for example: export LANG=en_US.UTF-8 (see 'locale -a' for those installed).";
  return false;
}

std::unique_ptr<TerminalSession> TerminalSession::Open(std::string& why_not) {
  if (!EnsureUtf8Locale(why_not)) return nullptr;
  termios user_modes{};
  if (::tcgetattr(STDIN_FILENO, &user_modes) != 0) {
    why_not = "standard input is not a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why_not = "the terminal type is not set; set TERM (for example TERM=xterm-256color)";
    return nullptr;
  }
  // newterm, unlike initscr, returns instead of ending the process when the type is unknown.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    why_not = std::string("the terminal type '") + term + "' is unknown here (TERM)";
    return nullptr;
  }
  set_term(screen);
  if (Capability("cup").empty()) {
    endwin();
    delscreen(screen);
    why_not = std::string("the terminal type '") + term + "' cannot place the cursor; VEKA needs a "
              "full-screen terminal";
    return nullptr;
  }
  ColorDepth depth = ColorDepth::kNone;
  if (has_colors() && start_color() == OK) depth = DepthForColorCount(COLORS);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  curs_set(0);
  std::string reset;
  ResetBytes(reset);
  PrepareTerminalRescue(STDIN_FILENO, user_modes, reset);
  WriteRaw(kBracketedPasteOn);
  return std::unique_ptr<TerminalSession>(new TerminalSession(screen, depth));
}

TerminalSession::~TerminalSession() {
  WriteRaw(kBracketedPasteOff);
  endwin();
  DisarmTerminalRescue();
  delscreen(screen_);
}

void TerminalSession::Leave() {
  WriteRaw(kBracketedPasteOff);
  endwin();
}

void TerminalSession::Return() {
  reset_prog_mode();
  WriteRaw(kBracketedPasteOn);
  CatchUpWithSize();
  clearok(curscr, TRUE);
  refresh();
}

void TerminalSession::CatchUpWithSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row != LINES || size.ws_col != COLS) resizeterm(size.ws_row, size.ws_col);
}

void TerminalSession::WriteRaw(std::string_view bytes) {
  std::fflush(stdout);
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace veka
