#include "platform/sound/feed/tone_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "platform/sound/renderers.h"
#include "platform/sound/tone_synth.h"
#include "platform/sound/tone_timing.h"

namespace veka {
namespace {

using Clock = std::chrono::steady_clock;
using testing::FreeRenderer;

constexpr int kRate = testing::kRendererRate;
constexpr int kBuffer = testing::kRendererBuffer;

struct PlannedTone {
  double frequency;
  double ticks;
};

// Stands in for the audio callback on a thread of its own. Paced by the caller: it renders only
// while the caller is blocked in Tone (the wait check says so) and pauses once that caller's tone
// has started, as if the program were always quick enough. What it renders is kept.
class PacedRenderer {
 public:
  explicit PacedRenderer(ToneFeed& feed) : feed_(feed), thread_([this] { Run(); }) {}
  ~PacedRenderer() { Stop(); }
  // The wait check of the feed.
  void CallerWaits() { may_render_ = true; }
  std::vector<float> Samples() {
    Stop();
    return samples_;
  }

 private:
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  void Run() {
    std::vector<float> buffer(kBuffer);
    while (!stop_) {
      if (!may_render_) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        continue;
      }
      const std::uint64_t before = feed_.started_id();
      // Heard by the time it is rendered, the whole buffer: the caller never waits for the clock.
      feed_.Render(buffer.data(), kBuffer, 1, Clock::now() - testing::DeviceStream::FrameTime(kBuffer));
      samples_.insert(samples_.end(), buffer.begin(), buffer.end());
      if (feed_.started_id() != before) may_render_ = false;
    }
  }

  ToneFeed& feed_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> may_render_{false};
  std::vector<float> samples_;
  std::thread thread_;
};

// The same tones rendered straight from the synthesis, with no thread and no buffers in between.
std::vector<float> Ideal(const std::vector<PlannedTone>& plan, std::size_t frames) {
  ToneSynth synth(kRate);
  std::vector<float> out;
  std::size_t next = 0;
  float frame = 0;
  while (out.size() < frames) {
    if (next < plan.size() && (!synth.IsPlaying() || !synth.HasWaiting())) {
      synth.Queue({.id = next + 1, .frequency = plan[next].frequency, .units = UnitsOfTicks(plan[next].ticks)});
      ++next;
    }
    synth.Render(&frame, 1, 1);
    out.push_back(frame);
  }
  return out;
}

std::int64_t IdealStart(double ticks) { return std::llround(ticks * kRate / kTicksPerSecond); }

TEST(ToneFeed, EachRequestReturnsOnceItsToneHasStartedAndTheToneBeforeHasEnded) {
  PacedRenderer* renderer = nullptr;
  ToneFeed feed(kRate, [&] { renderer->CallerWaits(); });
  PacedRenderer paced(feed);
  renderer = &paced;

  const std::vector<PlannedTone> plan = {{1000, 1}, {kSilence, 1}, {1000, 3}, {kSilence, 1}, {600, 0.5},
                                         {600, 2},  {kSilence, 1}, {1000, 1}, {kSilence, 1}};
  double ticks_before = 0;
  for (const PlannedTone& tone : plan) {
    feed.Tone(tone.frequency, tone.ticks);
    // Returned only once its own tone was being rendered, and within the buffer that started it.
    const std::int64_t rendered = feed.frames_rendered();
    const std::int64_t start = IdealStart(ticks_before);
    EXPECT_GT(rendered, start) << "returned before its tone started, at tick " << ticks_before;
    EXPECT_LE(rendered, start + kBuffer) << "returned late, at tick " << ticks_before;
    ticks_before += tone.ticks;
  }
  const std::vector<float> heard = paced.Samples();
  const std::vector<float> ideal = Ideal(plan, heard.size());
  ASSERT_EQ(heard.size(), ideal.size());
  for (std::size_t i = 0; i < heard.size(); ++i) {
    ASSERT_EQ(heard[i], ideal[i]) << "sample " << i << ": the threaded tones are not the exact timeline";
  }
}

TEST(ToneFeed, DurationZeroReturnsAtOnceAndTheNextToneDoesNotWaitForTheCutOne) {
  ToneFeed feed(kRate, [] {});
  FreeRenderer renderer(feed);
  feed.Tone(1000, 200);  // some eleven seconds
  const Clock::time_point before_cut = Clock::now();
  feed.Tone(kSilence, 0);
  EXPECT_LT(Clock::now() - before_cut, std::chrono::milliseconds(5));
  const std::int64_t cut_at = feed.frames_rendered();
  feed.Tone(800, 1);
  EXPECT_LT(feed.frames_rendered() - cut_at, 4 * kBuffer) << "waited for the rest of the cut tone";
}

TEST(ToneFeed, ACutLandsWhereTheProgramsTimelinePutsItNotAtTheNextBuffer) {
  // A symbol's last element with no pause after it: the element's space, cut as soon as it has
  // started, then the tick of silence that ends the symbol. The cut belongs at the space's start
  // plus the program's own time after the request returned, wherever in a buffer that falls; a
  // wake-up the machine's load makes late (a wait check that takes 4 ms stands in for it) is
  // not the program's time.
  const struct {
    const char* name;
    std::chrono::milliseconds check_takes;
  } cases[] = {{"woken on time", std::chrono::milliseconds(0)}, {"woken late", std::chrono::milliseconds(4)}};
  for (const auto& c : cases) {
    ToneFeed feed(kRate, [&] { std::this_thread::sleep_for(c.check_takes); });
    FreeRenderer renderer(feed);
    const std::int64_t unit = FramesOfUnits(1, kRate);
    for (int symbol = 0; symbol < 12; ++symbol) {
      feed.Tone(1000, 1);
      feed.Tone(kSilence, 1);
      const Clock::time_point space_started = Clock::now();
      const std::int64_t space = feed.started_frame();
      feed.Tone(kSilence, 0);
      const std::int64_t program = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - space_started).count() * kRate / 1'000'000;
      feed.Tone(kSilence, 1);
      const std::int64_t cut = feed.started_frame();
      EXPECT_GE(cut, space) << c.name << ", symbol " << symbol;
      EXPECT_LE(cut, space + program + unit) << c.name << ", symbol " << symbol << ": the cut came late";
    }
  }
}

struct Interrupt {};

TEST(ToneFeed, AnInterruptedWaitThrowsAndItsToneNeverSounds) {
  std::atomic<bool> ending{false};
  ToneFeed feed(kRate, [&] {
    if (ending) throw Interrupt{};
  });
  FreeRenderer renderer(feed);
  feed.Tone(1000, 5);
  const std::uint64_t sounding = feed.started_id();
  ending = true;
  const Clock::time_point asked = Clock::now();
  EXPECT_THROW(feed.Tone(700, 1), Interrupt);
  EXPECT_LT(Clock::now() - asked, std::chrono::milliseconds(100)) << "the wait looks at its check often";
  std::this_thread::sleep_for(std::chrono::milliseconds(350));  // well past the first tone's end
  EXPECT_EQ(feed.started_id(), sounding);
}

// Only a stream that fails counts as lost; one that merely stops calling back (a machine under
// load) hands the time to the clock until it comes back. Either way the tones keep their time.
TEST(ToneFeed, ALostOrStalledRendererNeitherHangsTheProgramNorLosesTheTime) {
  struct Case {
    const char* name;
    std::function<void(ToneFeed&)> fail;  // what happens to the renderer after its first tone
    bool lost;
  };
  const Case cases[] = {
      {"a stream that stops calling back", [](ToneFeed&) {}, false},
      {"a stream that ended without being asked", [](ToneFeed& feed) { feed.RendererFinished(); }, true},
      {"a stream that failed", [](ToneFeed& feed) { feed.MarkRendererLost(); }, true},
  };
  for (const Case& c : cases) {
    ToneFeed feed(kRate, [] {});
    std::optional<FreeRenderer> renderer(std::in_place, feed);
    feed.Tone(1000, 1);
    renderer.reset();
    c.fail(feed);
    const Clock::time_point asked = Clock::now();
    feed.Tone(800, 2);
    feed.Tone(800, 1);
    const std::chrono::duration<double, std::milli> waited = Clock::now() - asked;
    EXPECT_EQ(feed.renderer_lost(), c.lost) << c.name;
    // The first tone's tick, played out on the clock, then the 2 ticks of the next; a stalled
    // stream is only given up after its stall time.
    EXPECT_GE(waited.count(), 2 / kTicksPerSecond * 1000 - 1) << c.name;
    EXPECT_LT(waited.count(), 3 / kTicksPerSecond * 1000 + 300) << c.name;
  }
}

}  // namespace
}  // namespace veka
