/* Preloaded into the program by the end-to-end tests: makes one of the sound library's stream
 * starts slow, as a busy sound server, a sink waking from suspend or a Bluetooth output make it.
 *   SLOW_START_MS    how long that start takes beyond its own time
 *   SLOW_START_CALL  which start (1 is the first; every one when unset) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

typedef int (*StartFunction)(void*);

int Pa_StartStream(void* stream) {
  static int calls = 0;
  StartFunction real = (StartFunction)dlsym(RTLD_NEXT, "Pa_StartStream");
  const char* milliseconds = getenv("SLOW_START_MS");
  const char* which = getenv("SLOW_START_CALL");
  ++calls;
  if (milliseconds != NULL && (which == NULL || atoi(which) == calls)) {
    const long ms = atol(milliseconds);
    const struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, NULL);
  }
  return real(stream);
}
