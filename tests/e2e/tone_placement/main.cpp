// Tones through the terminal's sound output, as a screen asks for them: for each count given, a
// tone, that many one-tick silences and a tone, then a quiet in which the stream stops. Run by the
// end-to-end suite beside its recorded sound server, it prints when each tone's request returned
// (seconds on the monotonic clock), which the check compares with the recording.
//   tone_placement COUNT...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "core/tone_rules.h"
#include "platform/sound/portaudio/open_output.h"

namespace {

using Clock = std::chrono::steady_clock;

// Longer than the stream runs on with nothing to play, so every pair begins with a stream start.
constexpr std::chrono::milliseconds kQuiet{400};
constexpr double kFirstPitch = 1000;
constexpr double kSecondPitch = 800;

void PrintReturn(const char* which, int silences) {
  const double seconds = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  std::printf("%s %d %.6f\n", which, silences, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<veka::AudioOutput> output = veka::OpenSoundOutput([] {});
  std::this_thread::sleep_for(kQuiet);  // the stream started as the output opened stops again
  for (int i = 1; i < argc; ++i) {
    const int silences = std::atoi(argv[i]);
    output->Tone(kFirstPitch, 1);
    PrintReturn("first", silences);
    for (int s = 0; s < silences; ++s) output->Tone(veka::kSilence, 1);
    output->Tone(kSecondPitch, 1);
    PrintReturn("second", silences);
    output->Tone(veka::kSilence, 1);
    std::this_thread::sleep_for(kQuiet);
  }
  std::printf("sound %s\n", output->HasSound() ? "yes" : "lost");
  return 0;
}
