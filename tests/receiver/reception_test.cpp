#include "receiver/reception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receiver/receiver.h"
#include "receiver_test_support.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::LoggedTone;
using testing::PredictFirstReception;
using testing::SeedWithFirstReception;
using testing::TestRig;

constexpr double kUsersPitch = 600;

bool ShowsReceptionLegend(const TextScreen& screen) {
  return HasTextAt(screen, 18, 18, " F2  Noise Limiter") && HasTextAt(screen, 17, 43, " F4  Audio Mode");
}

bool ShowsIdleLegend(const TextScreen& screen) {
  return HasTextAt(screen, 18, 18, "*F2  Noise Limiter") && HasTextAt(screen, 17, 43, "*F4  Audio Mode");
}

// Scans to the first station of the seed and lets it play until the run's end time, when the next
// key check or idle key read ends the run.
void ScanAndListen(TestRig& rig, std::int64_t seed, double until_tick) {
  rig.app.services.Reseed(seed);
  rig.app.settings.Pitch = kUsersPitch;
  rig.vm.PressF(6);
  rig.vm.EndRunsAt(until_tick);
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { Receiver(app); }));
}

// The index of the first tone after the scan's last chirp.
std::size_t ReceptionStart(const std::vector<LoggedTone>& tones) {
  std::size_t after = 0;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (testing::IsChirp(tones, i)) after = i + 2;
  }
  return after;
}

enum class Kind { kContest, kCarrier, kStandard, kNothing };

Kind KindHeard(const std::vector<LoggedTone>& tones) {
  for (std::size_t i = ReceptionStart(tones); i < tones.size(); ++i) {
    const LoggedTone& t = tones[i];
    if (t.IsSilence() || t.frequency == 37) continue;
    if (t.duration >= 20) return Kind::kCarrier;
    if (t.frequency == kUsersPitch) return Kind::kStandard;
    return Kind::kContest;
  }
  return Kind::kNothing;
}

TEST(Reception, FoundStationsAreContestsCarriersAndStandardConversationsByTheKindDraw) {
  int contests = 0;
  int carriers = 0;
  int standards = 0;
  constexpr int kSeeds = 300;
  for (std::int64_t seed = 1; seed <= kSeeds; ++seed) {
    TestRig rig;
    ScanAndListen(rig, seed, 400);
    const Kind heard = KindHeard(rig.vm.tones());
    const int draw = PredictFirstReception(seed).kind_draw;
    const Kind expected = draw <= 20 ? Kind::kContest : draw <= 25 ? Kind::kCarrier : Kind::kStandard;
    ASSERT_EQ(heard, expected) << "seed " << seed << ", kind draw " << draw;
    contests += heard == Kind::kContest;
    carriers += heard == Kind::kCarrier;
    standards += heard == Kind::kStandard;
  }
  // 20, 5 and 75 in a hundred.
  EXPECT_NEAR(contests, kSeeds * 0.20, 20);
  EXPECT_NEAR(carriers, kSeeds * 0.05, 10);
  EXPECT_NEAR(standards, kSeeds * 0.75, 25);
  EXPECT_GT(carriers, 0);
}

TEST(Reception, StartsWithTheReceptionLegendAnlAndTwoTicksOfSilence) {
  const std::int64_t seed = SeedWithFirstReception(26, 100);
  TestRig rig;
  ScanAndListen(rig, seed, 0);
  EXPECT_TRUE(ShowsReceptionLegend(rig.screen()));
  EXPECT_TRUE(HasTextAt(rig.screen(), 21, 19, "* Indicates The Function Key May Be Used"));
  // The limiter is off, yet a station on the frequency shows ANL.
  EXPECT_EQ(rig.app.settings.NoisePitch, 37);
  EXPECT_TRUE(HasTextAt(rig.screen(), 10, 64, "ANL"));
  const auto& tones = rig.vm.tones();
  const std::size_t start = ReceptionStart(tones);
  ASSERT_GE(tones.size(), start + 12);
  // The scan's ten ticks of noise after the last chirp, then the two silent ticks.
  EXPECT_EQ(testing::Timeline({tones.end() - 2, tones.end()}), "-x1 -x1");
}

TEST(Reception, InVisualModeTheConversationIsEchoedFromTheWindowsTopRow) {
  const std::int64_t seed = SeedWithFirstReception(1, 20);  // a contest: "CQ" comes first
  TestRig rig;
  rig.vm.PressF(3);
  ScanAndListen(rig, seed, 300);
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(HasTextAt(screen, 2, 11, "CQ ")) << testing::ScreenDump(screen);
  // The window's frame stays whole around the echo.
  EXPECT_TRUE(HasTextAt(screen, 2, 10, "█"));
  EXPECT_TRUE(HasTextAt(screen, 2, 70, "█"));
  EXPECT_TRUE(HasTextAt(screen, 1, 10, "█▀▀▀"));
  EXPECT_EQ(rig.app.settings.EchoLine.substr(0, 2), "CQ");
}

TEST(Reception, ANormalEndBringsBackTheIdleLegendAndTheNeedleAtRest) {
  // A standard conversation often ends with the needle where the last station left it.
  std::int64_t seed = 0;
  for (int run = 0; run < 6; ++run) {
    seed = SeedWithFirstReception(26, 100, seed + 1);
    TestRig rig;
    ScanAndListen(rig, seed, 200000);
    const TextScreen& screen = rig.screen();
    EXPECT_TRUE(ShowsIdleLegend(screen)) << "seed " << seed;
    EXPECT_TRUE(HasTextAt(screen, 7, 64, " _ ")) << "seed " << seed;
    // The station's indicator stays until a key is read in the idle state.
    EXPECT_TRUE(HasTextAt(screen, 10, 64, "ANL")) << "seed " << seed;
    EXPECT_EQ(rig.vm.tones().back().frequency, 37) << "seed " << seed;
  }
}

// Where a key typed during the given tone is read: right after the symbol that sounds, the
// symbol's gap, and any silent gaps before the next key check.
struct Cut {
  std::vector<LoggedTone> before;  // the reception heard without the key
  std::vector<LoggedTone> after;   // with the key
  std::size_t keyed_tone;
};

Cut CutShortAt(std::int64_t seed, int f, int sounding_tone) {
  Cut cut;
  {
    TestRig rig;
    ScanAndListen(rig, seed, 600);
    cut.before = rig.vm.tones();
  }
  std::size_t i = ReceptionStart(cut.before);
  for (int seen = 0; i < cut.before.size(); ++i) {
    if (!cut.before[i].IsSilence() && ++seen == sounding_tone) break;
  }
  cut.keyed_tone = i;
  TestRig rig;
  rig.app.services.Reseed(seed);
  rig.app.settings.Pitch = kUsersPitch;
  rig.vm.PressF(6);
  rig.vm.PressFAt(cut.before[i].start + 0.5, f);
  rig.vm.EndRunsAt(cut.before[i].start + 60);
  rig.RunUntilIdle([](App& app) { Receiver(app); });
  cut.after = rig.vm.tones();
  return cut;
}

// The first tone that differs between the two runs.
std::size_t FirstDifference(const Cut& cut) {
  std::size_t i = 0;
  while (i < cut.before.size() && i < cut.after.size() && cut.before[i].frequency == cut.after[i].frequency &&
         cut.before[i].duration == cut.after[i].duration && cut.before[i].start == cut.after[i].start) {
    ++i;
  }
  return i;
}

void ExpectOnlySilenceBetween(const Cut& cut, std::size_t from, std::size_t to) {
  // The rest of the keyed symbol: its elements, then at most the silences before the key check.
  std::size_t symbol_end = cut.keyed_tone;
  while (symbol_end < to && !(cut.before[symbol_end].IsSilence() && cut.before[symbol_end - 1].IsSilence() &&
                              cut.before[symbol_end - 2].IsSilence())) {
    ++symbol_end;
  }
  for (std::size_t i = std::max(symbol_end, from); i < to; ++i) {
    EXPECT_TRUE(cut.before[i].IsSilence()) << "tone " << i << " sounded after the key";
  }
}

TEST(Reception, F1F5AndF6CutAConversationShortAtTheNextSymbol) {
  const std::int64_t seed = SeedWithFirstReception(1, 20);
  for (int f : {1, 5, 6}) {
    for (int tone : {3, 10, 40}) {
      const Cut cut = CutShortAt(seed, f, tone);
      const std::size_t d = FirstDifference(cut);
      ASSERT_GT(d, cut.keyed_tone) << "F" << f;
      ExpectOnlySilenceBetween(cut, cut.keyed_tone, d);
      ASSERT_LT(d + 1, cut.after.size());
      const std::string next = testing::Timeline({cut.after.begin() + static_cast<long>(d),
                                                  cut.after.begin() + static_cast<long>(d) + 2});
      if (f == 1) {
        EXPECT_EQ(next, "-x5 -x1") << "the unplug animation's first pause";
      } else {
        EXPECT_EQ(next, "80x1 50x1") << "F" << f << ": one tuning step's chirp";
      }
      if (f == 6) {
        EXPECT_EQ(cut.after[d + 2].frequency, 37) << "the scan goes on with the hum";
      }
    }
  }
}

TEST(Reception, AfterACutTheLimiterIndicatorShowsTheLimiterAgain) {
  const std::int64_t seed = SeedWithFirstReception(1, 20);
  TestRig rig;
  rig.app.services.Reseed(seed);
  rig.vm.PressF(6);
  rig.vm.PressFAt(400, 5);
  rig.vm.EndRunsAt(410);
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { Receiver(app); }));
  EXPECT_TRUE(ShowsReceptionLegend(rig.screen()));
  EXPECT_TRUE(HasTextAt(rig.screen(), 10, 64, "   "));
  EXPECT_EQ(rig.vm.tones().back().frequency, 37);
}

TEST(Reception, F5CutsAReceptionShortButTheReceptionLegendStaysAndF2F3F4Work) {
  const std::int64_t seed = SeedWithFirstReception(1, 20);
  TestRig rig;
  rig.app.services.Reseed(seed);
  rig.vm.PressF(6);
  rig.vm.PressFAt(400, 5);
  rig.vm.PressF(2);
  rig.vm.PressF(3);
  rig.vm.EndRunsAt(450);
  ASSERT_TRUE(rig.RunUntilIdle([](App& app) { Receiver(app); }));
  const TextScreen& screen = rig.screen();
  EXPECT_TRUE(ShowsReceptionLegend(screen));
  EXPECT_TRUE(HasTextAt(screen, 7, 64, " _ "));
  EXPECT_EQ(rig.app.settings.NoisePitch, kSilence);
  EXPECT_TRUE(HasTextAt(screen, 10, 64, "ANL"));
  EXPECT_TRUE(HasTextAt(screen, 1, 10, "█▀▀▀"));
  EXPECT_TRUE(HasTextAt(screen, 13, 30, "     VISUAL MODE   "));
}

TEST(Reception, LeavingPutsBackTheUsersSettingsWhicheverStationsWereHeard) {
  struct Case {
    const char* name;
    bool visual;
    bool end_by_f1;  // else the run is ended from outside while a station sends
  };
  const Case cases[] = {{"VisualF1", true, true},
                        {"AudioF1", false, true},
                        {"VisualCutOff", true, false}};
  for (const Case& c : cases) {
    TestRig rig;
    Settings& s = rig.app.settings;
    s.Pitch = 640;
    s.DitLength = 2;
    s.DahLength = 7;
    s.SpaceLength = 3;
    s.PauseLength = 5;
    s.DisplayCharacters = WordFlag::No();
    rig.app.services.Reseed(SeedWithFirstReception(1, 20));
    if (c.visual) rig.vm.PressF(3);
    rig.vm.PressF(2);
    rig.vm.PressF(6);
    double heard_pitch = 0;
    rig.vm.ObserveWaits([&] {
      if (s.Pitch != 640) heard_pitch = s.Pitch;
    });
    if (c.end_by_f1) {
      rig.vm.PressFAt(900, 1);
      rig.Run([](App& app) { Receiver(app); });
    } else {
      rig.vm.EndRunsAt(900);
      rig.RunUntilIdle([](App& app) { Receiver(app); });
    }
    EXPECT_NE(heard_pitch, 0) << c.name << ": a station was heard with its own pitch";
    EXPECT_EQ(s.Pitch, 640) << c.name;
    EXPECT_EQ(s.DitLength, 2) << c.name;
    EXPECT_EQ(s.DahLength, 7) << c.name;
    EXPECT_EQ(s.SpaceLength, 3) << c.name;
    EXPECT_EQ(s.PauseLength, 5) << c.name;
    EXPECT_EQ(s.DisplayCharacters, WordFlag::No()) << c.name;
    EXPECT_EQ(s.VisualMode, 0) << c.name;
    // The limiter stays as it was left.
    EXPECT_EQ(s.NoisePitch, kSilence) << c.name;
  }
}

}  // namespace
}  // namespace veka
