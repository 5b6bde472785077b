/*
 * Runs the receiver with keys queued beforehand and judges it by the logged tones and the text on
 * the screen. The tests cover the idle hum, the noise limiter on F2, tuning step by step with F5
 * and scanning with F6. Tuning tests reseed the rig and ask PredictFirstReception where the
 * station lies for that seed, so the number of moves is known in advance.
 */
#include "receiver/receiver_controls.h"

#include <gtest/gtest.h>

#include "core/machine.h"
#include "receiver/receiver.h"
#include "receiver_test_support.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::CountChirps;
using testing::LoggedTone;
using testing::HasTextAt;
using testing::PredictFirstReception;
using testing::TestRig;

void RunReceiverUntil(TestRig& rig, double tick) {
  // With a tick of 0 the queued keys are still worked through before the run ends, which the
  // tuning tests rely on. A failing ASSERT below leaves only this helper, not the test that called
  // it.
  rig.vm.EndRunsAt(tick);
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { Receiver(app); }));
}

bool ShowsReceptionLegend(const TextScreen& screen) {
  // This legend line serves as the sign that a reception has begun.
  return HasTextAt(screen, 18, 18, " F2  Noise Limiter");
}

TEST(ReceiverIdle, HumsInOneTickPiecesAndReadsAKeyWithEach) {
  TestRig rig;
  RunReceiverUntil(rig, 50);
  const auto& tones = rig.vm.tones();
  // One-tick pieces over 50 ticks make at least 50 tones.
  ASSERT_GE(tones.size(), 50u);
  for (const LoggedTone& t : tones) {
    EXPECT_EQ(t.frequency, 37);
    EXPECT_EQ(t.duration, 1);
  }
  // About 18 key reads a second, one per piece of hum: the poll is not a spinning loop.
  EXPECT_LE(rig.vm.polls(), static_cast<int>(tones.size()) + 1);
  EXPECT_TRUE(HasTextAt(rig.screen(), 10, 64, "   "));
}

TEST(ReceiverIdle, NoiseLimiterSilencesTheHumAndShowsAnl) {
  TestRig rig;
  rig.vm.PressF(2);
  RunReceiverUntil(rig, 20);
  EXPECT_TRUE(HasTextAt(rig.screen(), 10, 64, "ANL"));
  EXPECT_EQ(rig.app.settings.NoisePitch, kSilence);
  const auto& tones = rig.vm.tones();
  ASSERT_FALSE(tones.empty());
  // The hum sounds before the first key is read, so the log starts with it even though F2 was
  // already waiting.
  EXPECT_EQ(tones.front().frequency, 37);
  EXPECT_TRUE(tones.back().IsSilence());

  TestRig both;
  both.vm.PressF(2);
  both.vm.PressF(2);
  RunReceiverUntil(both, 20);
  EXPECT_TRUE(HasTextAt(both.screen(), 10, 64, "   "));
  EXPECT_EQ(both.vm.tones().back().frequency, 37);
}

TEST(ReceiverIdle, LimiterLeftOnStaysOnForTheNextVisitButItsIndicatorWaitsForAKey) {
  TestRig rig;
  rig.vm.PressF(2);
  rig.vm.PressF(1);
  // F1 leaves the receiver, so this visit ends by itself and needs no end tick.
  rig.Run([](App& app) { Receiver(app); });
  ASSERT_EQ(rig.app.settings.NoisePitch, kSilence);

  const std::size_t second_visit = rig.vm.tones().size();
  // The clock runs on from the first visit, so the end is set relative to now.
  RunReceiverUntil(rig, rig.vm.now() + 10);
  for (const LoggedTone& t : testing::TonesFrom(rig.vm, second_visit)) EXPECT_TRUE(t.IsSilence());
  EXPECT_TRUE(HasTextAt(rig.screen(), 10, 64, "   "));

  rig.vm.PressChar('x');
  RunReceiverUntil(rig, rig.vm.now() + 10);
  EXPECT_TRUE(HasTextAt(rig.screen(), 10, 64, "ANL"));
}

TEST(ReceiverTuning, F5PressesUpToTheStationChirpAndTheLastOneStartsTheReception) {
  for (std::int64_t seed : {1, 2, 3, 4, 5, 6}) {
    const int target = PredictFirstReception(seed).station_target;
    TestRig before;
    before.app.services.Reseed(seed);
    // For a target of 3, five presses give five chirps and no reception. The sixth press, in the
    // run below, starts the reception without a chirp, so the count there is still five.
    for (int i = 0; i < 2 * target - 1; ++i) before.vm.PressF(5);
    RunReceiverUntil(before, 0);
    EXPECT_EQ(CountChirps(before.vm.tones()), 2 * target - 1) << "seed " << seed;
    EXPECT_FALSE(ShowsReceptionLegend(before.screen())) << "seed " << seed;
    // An odd number of moves leaves the ticks one column on.
    EXPECT_TRUE(HasTextAt(before.screen(), 9, 27, " ║ ║")) << "seed " << seed;

    TestRig found;
    found.app.services.Reseed(seed);
    for (int i = 0; i < 2 * target; ++i) found.vm.PressF(5);
    RunReceiverUntil(found, 0);
    EXPECT_EQ(CountChirps(found.vm.tones()), 2 * target - 1) << "seed " << seed;
    EXPECT_TRUE(ShowsReceptionLegend(found.screen())) << "seed " << seed;
    EXPECT_TRUE(HasTextAt(found.screen(), 9, 27, "║ ║ ")) << "seed " << seed;
    // F2 was not pressed here: the reception shows ANL by itself.
    EXPECT_TRUE(HasTextAt(found.screen(), 10, 64, "ANL")) << "seed " << seed;
  }
}

TEST(ReceiverTuning, ChirpIsEightyThenFiftyHertzForATickEach) {
  TestRig rig;
  rig.vm.PressF(5);
  RunReceiverUntil(rig, 0);
  std::vector<std::string> heard;
  for (const LoggedTone& t : rig.vm.tones()) {
    // Leaves out the hum, so that only the chirp remains.
    if (t.frequency != 37) heard.push_back(std::to_string(static_cast<int>(t.frequency)) + "x" +
                                           std::to_string(static_cast<int>(t.duration)));
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"80x1", "50x1"}));
}

TEST(ReceiverTuning, ScanWithTheLimiterOnIsSilentApartFromTheChirps) {
  std::int64_t seed = 0;
  for (int run = 0; run < 3; ++run) {
    // Stations whose first sound comes after the first key check, so the run ends before it.
    seed = testing::SeedWithFirstReception(26, 100, seed + 1);
    const int target = PredictFirstReception(seed).station_target;
    TestRig rig;
    rig.app.services.Reseed(seed);
    rig.vm.PressF(2);
    rig.vm.PressF(6);
    RunReceiverUntil(rig, 0);
    const auto& tones = rig.vm.tones();
    std::size_t first_chirp = 0;
    while (first_chirp < tones.size() && !testing::IsChirp(tones, first_chirp)) ++first_chirp;
    int chirps = 0;
    int silent_ticks = 0;
    for (std::size_t i = first_chirp; i < tones.size(); ++i) {
      if (testing::IsChirp(tones, i)) {
        ++chirps;
        // A chirp is two tones, so its second one is passed over here and not taken for noise.
        ++i;
        continue;
      }
      EXPECT_TRUE(tones[i].IsSilence()) << "tone " << i << ", seed " << seed;
      silent_ticks += static_cast<int>(tones[i].duration);
    }
    EXPECT_EQ(chirps, 2 * target - 1) << "seed " << seed;
    // Ten ticks of silenced noise after every chirp, then the reception's two settling ticks.
    EXPECT_EQ(silent_ticks, 10 * chirps + 2) << "seed " << seed;
    EXPECT_TRUE(ShowsReceptionLegend(rig.screen())) << "seed " << seed;
  }
}

TEST(ReceiverTuning, ScanReadsNoKeysSoAKeyTypedMeanwhileWaitsForTheReception) {
  // The scan makes no key poll at all between F6 and the reception's first key check.
  const std::int64_t seed = testing::SeedWithFirstReception(26, 100);
  TestRig rig;
  rig.app.services.Reseed(seed);
  rig.vm.PressF(6);
  // -1 means not seen yet. The observer notes the poll count once when F6 has left the queue and
  // once when the legend first shows, so equal counts mean the scan polled nothing in between.
  int polls_at_f6 = -1;
  int polls_at_reception = -1;
  rig.vm.ObserveWaits([&] {
    if (polls_at_f6 < 0 && !rig.vm.KeysLeft()) polls_at_f6 = rig.vm.polls();
    if (polls_at_reception < 0 && ShowsReceptionLegend(rig.app.services.screen())) {
      polls_at_reception = rig.vm.polls();
    }
  });
  RunReceiverUntil(rig, 0);
  // Without this the comparison below would also pass if neither moment had been seen, both being
  // -1.
  ASSERT_GE(polls_at_f6, 0);
  EXPECT_EQ(polls_at_reception, polls_at_f6);
}

}  // namespace
}  // namespace veka
