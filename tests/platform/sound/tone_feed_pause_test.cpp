#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/machine.h"
#include "platform/sound/renderers.h"
#include "platform/sound/feed/tone_feed.h"
#include "platform/sound/feed/wait_check.h"
#include "platform/sound/tone_timing.h"

namespace veka {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Device;
using testing::DeviceStream;

constexpr int kRate = testing::kRendererRate;
constexpr int kBuffer = testing::kRendererBuffer;

std::chrono::microseconds TicksOfTime(double ticks) {
  return std::chrono::microseconds(static_cast<std::int64_t>(ticks / kTicksPerSecond * 1e6));
}

class ToneFeedPause : public ::testing::TestWithParam<milliseconds> {};

// The sound library tells of the stop from the stream's own thread, which may still be busy when
// the next request comes: that request waits for the word, and neither gets lost nor takes the
// stream for a lost device.
TEST_P(ToneFeedPause, TheToneAfterAPauseResumesTheRendererWhenEverItsStopIsConfirmed) {
  const milliseconds confirm_after = GetParam();
  Device device(kRate, {.idle_frames = kRate / 10, .silence_frames = kRate, .silences_in_a_row = 16},
                {.confirm_after = confirm_after});
  ToneFeed& feed = device.feed;
  DeviceStream& stream = device.stream;
  feed.Tone(1000, 1);
  ASSERT_TRUE(stream.AwaitPause()) << "a renderer with nothing to play keeps running";
  EXPECT_EQ(stream.starts(), 1);

  const Clock::time_point asked = Clock::now();
  feed.Tone(800, 1);
  EXPECT_EQ(stream.starts(), 2);
  EXPECT_LT(Clock::now() - asked, confirm_after + milliseconds(100));
  // The renderer holds the tone queue again and goes on with it.
  feed.Tone(600, 1);
  EXPECT_EQ(stream.starts(), 2);
  EXPECT_FALSE(feed.renderer_lost());
}

INSTANTIATE_TEST_SUITE_P(Confirmations, ToneFeedPause, ::testing::Values(milliseconds(0), milliseconds(30)),
                         [](const auto& test) { return "After" + std::to_string(test.param.count()) + "ms"; });

TEST(ToneFeedPause, WhilePausedSilencesKeepTheirTimeOnTheClockAndTheNextToneFollowsOnItsExactFrame) {
  Device device(kRate, {.idle_frames = kRate / 10, .silence_frames = kRate / 10, .silences_in_a_row = 16}, {});
  ToneFeed& feed = device.feed;
  DeviceStream& stream = device.stream;
  feed.Tone(1000, 1);
  ASSERT_TRUE(stream.AwaitPause());

  // Silences need no renderer: each waits for the one before on the steady clock.
  Clock::time_point asked = Clock::now();
  feed.Tone(kSilence, 2);
  EXPECT_LT(Clock::now() - asked, milliseconds(20)) << "nothing sounded before it";
  const std::int64_t run = feed.started_frame();
  asked = Clock::now();
  feed.Tone(kSilence, 1);
  EXPECT_GE(Clock::now() - asked, TicksOfTime(2) - milliseconds(2));
  EXPECT_LT(Clock::now() - asked, TicksOfTime(2) + milliseconds(60));
  EXPECT_EQ(feed.started_frame(), run + FramesOfUnits(64, kRate));
  EXPECT_EQ(stream.starts(), 1) << "a silence woke the renderer";

  // A tone to be heard wakes it at once, and starts where the silence before it ends.
  feed.Tone(800, 1);
  EXPECT_EQ(stream.starts(), 2);
  EXPECT_EQ(feed.started_frame(), run + FramesOfUnits(96, kRate));
}

TEST(ToneFeedPause, SilenceAfterSilenceLetsTheRendererPauseButTheLongGapsOfSendingDoNot) {
  Device device(kRate, {.idle_frames = kRate / 10, .silence_frames = kRate / 10, .silences_in_a_row = 16}, {});
  ToneFeed& feed = device.feed;
  DeviceStream& stream = device.stream;
  feed.Tone(1000, 1);
  const std::int64_t run = feed.started_frame();
  // A symbol's gap, three silences far longer than the pause would wait for.
  for (const double ticks : {1.0, 6.0, 1.0}) feed.Tone(kSilence, ticks);
  feed.Tone(800, 1);
  EXPECT_EQ(stream.starts(), 1) << "the renderer stopped inside a gap of sending";
  EXPECT_EQ(feed.started_frame(), run + FramesOfUnits(32 * 9, kRate));

  // A screen watching a key sends silence after silence; the renderer stops in the end.
  int silences = 0;
  while (stream.running() && silences < 100) {
    feed.Tone(kSilence, 0.25);
    ++silences;
  }
  EXPECT_FALSE(stream.running());
  EXPECT_GE(silences, 16);
  feed.Tone(800, 1);
  EXPECT_EQ(stream.starts(), 2);
}

// A start that fails says the device is lost; the tones go on keeping their time on the clock.
TEST(ToneFeedPause, ARendererThatCannotBeStartedAgainCountsAsLostAndTheTimeGoesOn) {
  ToneFeed feed(kRate, [] {});
  feed.UseRenderer({.idle_frames = kBuffer}, [&] { feed.MarkRendererLost(); });
  // A run that the device began by itself, until it pauses.
  std::vector<float> buffer(kBuffer);
  feed.Tone(kSilence, 0.1);
  while (feed.Render(buffer.data(), kBuffer, 1, Clock::now())) {
  }
  EXPECT_TRUE(feed.RendererFinished()) << "the pause it asked for";
  // Timed from before the silence: the lost tones start a tick and two ticks after it, however
  // late a loaded machine lets one of the calls return.
  const Clock::time_point before = Clock::now();
  feed.Tone(kSilence, 1);
  EXPECT_FALSE(feed.renderer_lost()) << "a silence needs no renderer";
  feed.Tone(1000, 1);
  EXPECT_TRUE(feed.renderer_lost());
  feed.Tone(1000, 1);
  EXPECT_GE(Clock::now() - before, TicksOfTime(2) - milliseconds(1)) << "the lost tone took no time";
  EXPECT_LT(Clock::now() - before, TicksOfTime(2) + kLongestUncheckedWait) << "waited for a lost renderer";
}

}  // namespace
}  // namespace veka
