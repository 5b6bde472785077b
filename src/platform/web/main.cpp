#include <emscripten.h>

#include "core/app.h"
#include "platform/web/web_machine.h"
#include "shell/start_up.h"

// The browser edition's entry. The page calls it after the start gesture, and again each time
// the user asks to start once more; it returns when the user leaves the program through the main
// menu. Nothing outlives a run: every run gets a machine and a program state of its own.
extern "C" EMSCRIPTEN_KEEPALIVE int veka_run() {
  veka::WebMachine machine;
  veka::App app(machine);
  veka::StartUp(app);
  return 0;
}
