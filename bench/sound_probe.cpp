// Plays tones through the real sound output and prints, for each tone that sounds, the moment
// (CLOCK_MONOTONIC seconds) its request returned, which is when the output says it is heard.
// bench/tone_return.py records the server's monitor beside it and compares.
//   veka_sound_probe ROUNDS
//   veka_sound_probe quiet SECONDS...   one tone after each stretch of quiet, with its request's
//                                       moment ("asked") too
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/tone_rules.h"
#include "platform/sound/portaudio/open_output.h"

namespace {

double Monotonic() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<veka::AudioOutput> output = veka::OpenSoundOutput([] {});
  if (argc > 1 && std::string(argv[1]) == "quiet") {
    for (int i = 2; i < argc; ++i) {
      std::this_thread::sleep_for(std::chrono::duration<double>(std::atof(argv[i])));
      std::printf("asked %.6f\n", Monotonic());
      output->Tone(1000, 1);
      std::printf("heard %.6f\n", Monotonic());
      output->Tone(veka::kSilence, 1);
      std::fflush(stdout);
    }
    output->Tone(veka::kSilence, 4);
    return 0;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  // Quiet stretches of every kind: none, a tone's gap, long enough for the stream to stop.
  const int quiet_ms[] = {0, 20, 150, 700};
  for (int round = 0; round < rounds; ++round) {
    output->Tone(1000, 1);
    std::printf("heard %.6f\n", Monotonic());
    output->Tone(veka::kSilence, 1);
    std::printf("silence %.6f\n", Monotonic());
    std::this_thread::sleep_for(std::chrono::milliseconds(quiet_ms[round % 4]));
  }
  output->Tone(veka::kSilence, 4);
  std::printf("sound %s\n", output->HasSound() ? "yes" : "lost");
  std::fflush(stdout);
  return 0;
}
