#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/sound/tone_synth.h"

namespace veka {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kUnitsPerTick = 32;

// The keyer's pattern at its start-up lengths: a dit and a dah with their silences, then the gap
// after a symbol; every tone is queued the moment the one before it starts, as Tone does.
class KeyerFeed {
 public:
  void KeepQueued(ToneSynth& synth) {
    if (synth.HasWaiting()) return;
    static constexpr std::array<std::pair<double, int>, 6> kPattern = {{
        {1000, 1}, {32767, 1}, {1000, 3}, {32767, 1}, {32767, 3}, {32767, 1},
    }};
    const auto& [hz, ticks] = kPattern[next_ % kPattern.size()];
    synth.Queue({++id_, hz, static_cast<std::int64_t>(ticks) * kUnitsPerTick});
    ++next_;
  }

 private:
  std::size_t next_ = 0;
  std::uint64_t id_ = 0;
};

// The cost of one second of keyed sound, rendered in the audio callback's blocks; the time per
// iteration is the share of one core the callback needs, in seconds per second of sound.
void BM_AudioCallbackPerSecondOfSound(benchmark::State& state) {
  const int frames_per_block = static_cast<int>(state.range(0));
  ToneSynth synth(kRate);
  KeyerFeed feed;
  std::vector<float> block(static_cast<std::size_t>(frames_per_block * kChannels));
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += frames_per_block) {
      feed.KeepQueued(synth);
      synth.Render(block.data(), frames_per_block, kChannels);
    }
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel("one second of sound in blocks of " + std::to_string(frames_per_block) + " frames");
}
BENCHMARK(BM_AudioCallbackPerSecondOfSound)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The 37 Hz hum with its harmonics, the heaviest tone the synthesis makes.
void BM_AudioCallbackPerSecondOfHum(benchmark::State& state) {
  ToneSynth synth(kRate);
  std::uint64_t id = 0;
  constexpr int kFrames = 256;
  std::vector<float> block(static_cast<std::size_t>(kFrames * kChannels));
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kFrames) {
      if (!synth.HasWaiting()) synth.Queue({++id, 37, kUnitsPerTick});
      synth.Render(block.data(), kFrames, kChannels);
    }
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AudioCallbackPerSecondOfHum)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veka
