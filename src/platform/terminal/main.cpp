/*
 * Runs the program from its command line. Help and version are answered before the terminal is
 * looked at, so they work with output redirected; any other argument ends the run. Otherwise
 * control passes from the opened machine to an App built on it and then to StartUp. The exit
 * status is 0 after a normal end, 1 when the machine cannot be opened, 2 for wrong usage and 128
 * plus the signal number after an interruption.
 */
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/app.h"
#include "platform/terminal/terminal_machine.h"
#include "shell/start_up.h"
#include "shell/version.h"

namespace {

constexpr int kUsageError = 2;

void PrintHelp() {
  std::printf(
      "Usage: veka [--help | --version]\n"
      "\n"
      "VEKA teaches Morse code in the terminal, from the first dit and dah to all\n"
      "46 symbols, with timed tests, amateur radio drills and a simulated receiver.\n"
      "It needs a terminal of at least 80x25 and plays its tones through the\n"
      "default sound device; without one it runs silently with the same timing.\n"
      "\n"
      "Keys: F1 continues or leaves every screen; arrows and Enter move in menus.\n"
      "Where the terminal takes F1 or F10 for itself, press Escape and then a digit\n"
      "(1..9, 0 for F1..F10), or Alt with the digit.\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    // Each option must stand alone: with anything after it, both tests fail and the usage error
    // below is reached.
    if (argc == 2 && arg == "--help") {
      PrintHelp();
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("veka %s\n", veka::kVersion);
      return 0;
    }
    std::fprintf(stderr, "veka: unknown argument '%s'\nTry 'veka --help' for more information.\n",
                 argv[1]);
    return kUsageError;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "veka: standard input and output must be a terminal; run veka in a "
                         "terminal window.\n");
    return kUsageError;
  }

  std::string why_not;
  std::unique_ptr<veka::TerminalMachine> machine = veka::TerminalMachine::Open(why_not);
  if (machine == nullptr) {
    std::fprintf(stderr, "veka: %s\n", why_not.c_str());
    return 1;
  }
  // Declared outside the try, so a normal end and an interruption share the clean-up below; the
  // App is gone by then, before the machine it refers to.
  int status = 0;
  try {
    veka::App app(*machine);
    veka::StartUp(app);
  } catch (const veka::Interrupted& interrupted) {
    // Signal 2 gives 130, as shells report it.
    status = 128 + interrupted.signal_number();
  }
  // Taken while the machine still exists, but printed only after it has been destroyed.
  const std::string notes = machine->FarewellNotes();
  machine.reset();
  if (!notes.empty()) std::fprintf(stderr, "%s", notes.c_str());
  return status;
}
