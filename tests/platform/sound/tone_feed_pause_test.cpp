#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/machine.h"
#include "platform/sound/renderers.h"
#include "platform/sound/tone_feed.h"
#include "platform/sound/tone_timing.h"

namespace veka {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::PausingRenderer;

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
  testing::PausingDevice device(
      kRate, {.idle_frames = kRate / 10, .silence_frames = kRate, .silences_in_a_row = 16}, confirm_after);
  ToneFeed& feed = device.feed;
  PausingRenderer& renderer = *device.renderer;
  ASSERT_EQ(feed.Tone(1000, 1), ToneFeed::Outcome::kDone);
  ASSERT_TRUE(renderer.AwaitPause()) << "a renderer with nothing to play keeps running";
  EXPECT_EQ(renderer.resumes(), 0);

  const Clock::time_point asked = Clock::now();
  ASSERT_EQ(feed.Tone(800, 1), ToneFeed::Outcome::kDone);
  EXPECT_EQ(renderer.resumes(), 1);
  EXPECT_LT(Clock::now() - asked, confirm_after + milliseconds(100));
  // The renderer holds the tone queue again and goes on with it.
  ASSERT_EQ(feed.Tone(600, 1), ToneFeed::Outcome::kDone);
  EXPECT_EQ(renderer.resumes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Confirmations, ToneFeedPause, ::testing::Values(milliseconds(0), milliseconds(30)),
                         [](const auto& test) { return "After" + std::to_string(test.param.count()) + "ms"; });

TEST(ToneFeedPause, WhilePausedSilencesKeepTheirTimeOnTheClockAndTheNextToneFollowsOnItsExactFrame) {
  testing::PausingDevice device(
      kRate, {.idle_frames = kRate / 10, .silence_frames = kRate / 10, .silences_in_a_row = 16});
  ToneFeed& feed = device.feed;
  PausingRenderer& renderer = *device.renderer;
  ASSERT_EQ(feed.Tone(1000, 1), ToneFeed::Outcome::kDone);
  ASSERT_TRUE(renderer.AwaitPause());

  // Silences need no renderer: each waits for the one before on the steady clock.
  Clock::time_point asked = Clock::now();
  ASSERT_EQ(feed.Tone(kSilence, 2), ToneFeed::Outcome::kDone);
  EXPECT_LT(Clock::now() - asked, milliseconds(20)) << "nothing sounded before it";
  const std::int64_t run = feed.started_frame();
  asked = Clock::now();
  ASSERT_EQ(feed.Tone(kSilence, 1), ToneFeed::Outcome::kDone);
  EXPECT_GE(Clock::now() - asked, TicksOfTime(2) - milliseconds(2));
  EXPECT_LT(Clock::now() - asked, TicksOfTime(2) + milliseconds(60));
  EXPECT_EQ(feed.started_frame(), run + FramesOfUnits(64, kRate));
  EXPECT_EQ(renderer.resumes(), 0) << "a silence woke the renderer";

  // A tone to be heard wakes it at once, and starts where the silence before it ends.
  ASSERT_EQ(feed.Tone(800, 1), ToneFeed::Outcome::kDone);
  EXPECT_EQ(renderer.resumes(), 1);
  EXPECT_EQ(feed.started_frame(), run + FramesOfUnits(96, kRate));
}

TEST(ToneFeedPause, SilenceAfterSilenceLetsTheRendererPauseButTheLongGapsOfSendingDoNot) {
  testing::PausingDevice device(
      kRate, {.idle_frames = kRate / 10, .silence_frames = kRate / 10, .silences_in_a_row = 16});
  ToneFeed& feed = device.feed;
  PausingRenderer& renderer = *device.renderer;
  ASSERT_EQ(feed.Tone(1000, 1), ToneFeed::Outcome::kDone);
  const std::int64_t run = feed.started_frame();
  // A symbol's gap, three silences far longer than the pause would wait for.
  for (const double ticks : {1.0, 6.0, 1.0}) ASSERT_EQ(feed.Tone(kSilence, ticks), ToneFeed::Outcome::kDone);
  ASSERT_EQ(feed.Tone(800, 1), ToneFeed::Outcome::kDone);
  EXPECT_EQ(renderer.resumes(), 0) << "the renderer stopped inside a gap of sending";
  EXPECT_EQ(feed.started_frame(), run + FramesOfUnits(32 * 9, kRate));

  // A screen watching a key sends silence after silence; the renderer stops in the end.
  int silences = 0;
  while (renderer.running() && silences < 100) {
    ASSERT_EQ(feed.Tone(kSilence, 0.25), ToneFeed::Outcome::kDone);
    ++silences;
  }
  EXPECT_FALSE(renderer.running());
  EXPECT_GE(silences, 16);
  ASSERT_EQ(feed.Tone(800, 1), ToneFeed::Outcome::kDone);
  EXPECT_EQ(renderer.resumes(), 1);
}

TEST(ToneFeedPause, ARendererThatCannotBeStartedAgainCountsAsLost) {
  ToneFeed feed(kRate, [] {});
  feed.PauseWhenQuiet({.idle_frames = kBuffer}, [] { return false; });
  std::vector<float> buffer(kBuffer);
  while (feed.Render(buffer.data(), kBuffer, 1)) {
  }
  feed.RendererFinished();
  EXPECT_EQ(feed.Tone(kSilence, 1), ToneFeed::Outcome::kDone) << "a silence needs no renderer";
  EXPECT_EQ(feed.Tone(1000, 1), ToneFeed::Outcome::kRendererStopped);
  const Clock::time_point again = Clock::now();
  EXPECT_EQ(feed.Tone(1000, 1), ToneFeed::Outcome::kRendererStopped);
  EXPECT_LT(Clock::now() - again, milliseconds(50)) << "known to be lost, not waited for";
}

}  // namespace
}  // namespace veka
