#include "platform/sound/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <vector>

#include "core/machine.h"
#include "platform/sound/tone_timing.h"
#include "platform/sound/tone_voice.h"
#include "platform/sound/signal_check.h"

namespace veka {
namespace {

using testing::Envelope;
using testing::LargestStep;
using testing::ToneMagnitude;

constexpr int kRate = 48000;

struct PlannedTone {
  double frequency;
  double ticks;
};

// Plays a list of tones like a caller that is always in time: the next tone is queued as soon as
// the one before has started. Renders frame by frame and notes where each tone starts.
struct Playback {
  std::vector<float> samples;
  std::map<std::uint64_t, std::int64_t> start_frame;  // by id
  std::int64_t end_frame = -1;                        // where the last tone ended
};

Playback Play(const std::vector<PlannedTone>& plan, int rate = kRate, std::int64_t trailing_frames = 0) {
  ToneSynth synth(rate);
  Playback result;
  std::size_t next = 0;
  auto queue_next = [&] {
    synth.Queue({.id = next + 1, .frequency = plan[next].frequency, .units = UnitsOfTicks(plan[next].ticks)});
    ++next;
  };
  std::uint64_t seen = 0;
  auto note_start = [&] {
    if (synth.started_id() == seen) return;
    seen = synth.started_id();
    result.start_frame[seen] = synth.frames_rendered();
  };
  queue_next();
  note_start();
  float frame = 0;
  while (synth.IsPlaying()) {
    if (next < plan.size() && !synth.HasWaiting()) queue_next();
    synth.Render(&frame, 1, 1);
    result.samples.push_back(frame);
    note_start();
  }
  result.end_frame = synth.frames_rendered();
  for (std::int64_t i = 0; i < trailing_frames; ++i) {
    synth.Render(&frame, 1, 1);
    result.samples.push_back(frame);
  }
  return result;
}

double IdealFrame(double ticks, int rate) { return ticks * rate / kTicksPerSecond; }

TEST(ToneSynthTimeline, AThousandOneTickTonesEndOnTheTickGridWithoutDrift) {
  for (const int rate : {48000, 44100, 22050}) {
    std::vector<PlannedTone> plan;
    for (int i = 0; i < 1000; ++i) plan.push_back({i % 2 == 0 ? 1000.0 : kSilence, 1});
    const Playback p = Play(plan, rate);
    ASSERT_EQ(p.start_frame.size(), 1000u);
    for (const auto& [id, frame] : p.start_frame) {
      const double ideal = IdealFrame(static_cast<double>(id - 1), rate);
      ASSERT_LE(std::abs(static_cast<double>(frame) - ideal), 0.5) << "tone " << id << " at " << rate << " Hz";
    }
    EXPECT_EQ(p.end_frame, std::llround(IdealFrame(1000, rate))) << rate;
  }
}

TEST(ToneSynthTimeline, FractionalLengthsAreHonouredToAThirtySecondOfATick) {
  const std::vector<PlannedTone> plan = {{700, 0.5},      {kSilence, 1.0 / 32}, {700, 2.25}, {kSilence, 3},
                                         {900, 1.0 / 32}, {900, 65},            {kSilence, 0.75}};
  const Playback p = Play(plan);
  double ticks = 0;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_LE(std::abs(static_cast<double>(p.start_frame.at(i + 1)) - IdealFrame(ticks, kRate)), 0.5) << i;
    ticks += plan[i].ticks;
  }
  EXPECT_LE(std::abs(static_cast<double>(p.end_frame) - IdealFrame(ticks, kRate)), 0.5);
}

TEST(ToneSynthTimeline, ARequestWhileNothingSoundsStartsOnTheNextFrame) {
  ToneSynth synth(kRate);
  std::vector<float> out(100);
  synth.Render(out.data(), 100, 1);
  synth.Queue({.id = 1, .frequency = 1000, .units = UnitsOfTicks(1)});
  EXPECT_EQ(synth.started_id(), 1u);
  EXPECT_EQ(synth.CurrentEndFrame(), 100 + std::llround(IdealFrame(1, kRate)));
  // A waiting tone does not start before the sounding one has ended.
  synth.Queue({.id = 2, .frequency = 800, .units = UnitsOfTicks(1)});
  synth.Render(out.data(), 100, 1);
  EXPECT_EQ(synth.started_id(), 1u);
  EXPECT_TRUE(synth.HasWaiting());
}

TEST(ToneSynthTimeline, LengthsRoundToTheNearestThirtySecondAndAPositiveOneLastsAtLeastThat) {
  EXPECT_EQ(UnitsOfTicks(1), 32);
  EXPECT_EQ(UnitsOfTicks(1.0 / 32 + 0.001), 1);
  EXPECT_EQ(UnitsOfTicks(0.001), 1);
  EXPECT_EQ(UnitsOfTicks(0), 0);
  EXPECT_EQ(UnitsOfTicks(-1), 0);
  const Playback p = Play({{1000, 1}, {1000, 0.001}, {kSilence, 1}});
  EXPECT_EQ(p.start_frame.at(3), std::llround(IdealFrame(1 + 1.0 / 32, kRate)));
}

TEST(ToneSynthCut, EndsTheSoundingToneWithAShortFadeAndDropsTheWaitingOne) {
  ToneSynth synth(kRate);
  synth.Queue({.id = 1, .frequency = 1000, .units = UnitsOfTicks(10)});
  std::vector<float> before(4800);
  synth.Render(before.data(), 4800, 1);
  synth.Queue({.id = 2, .frequency = 600, .units = UnitsOfTicks(5)});
  synth.Cut();
  EXPECT_FALSE(synth.IsPlaying());
  EXPECT_FALSE(synth.HasWaiting());

  std::vector<float> after(4800);
  synth.Render(after.data(), 4800, 1);
  EXPECT_EQ(synth.started_id(), 1u);  // the waiting tone never started
  const int ramp = synth.ramp_frames();
  EXPECT_GT(std::abs(after[0]) + std::abs(after[1]) + std::abs(after[2]), 0.0f) << "faded, not chopped";
  for (int i = ramp; i < 4800; ++i) ASSERT_EQ(after[i], 0.0f) << "still sounding " << i << " frames after the cut";
  // No click: the fade never steps further than the running tone itself does.
  std::vector<float> joined(before);
  joined.insert(joined.end(), after.begin(), after.end());
  EXPECT_LE(LargestStep(joined, 4800 - 100, 4800 + ramp), LargestStep(joined, 2000, 4000) * 1.001);

  // The next request does not wait for the rest of the cut tone.
  synth.Queue({.id = 3, .frequency = 800, .units = UnitsOfTicks(1)});
  EXPECT_EQ(synth.started_id(), 3u);
}

// A cut that carries its own frame, on the timeline of a 1000 Hz tone of 10 ticks that started on
// frame 0; frames are counted from that start.
struct CutAtCase {
  const char* name;
  std::int64_t rendered;  // before the cut
  std::int64_t cut;
  double next_frequency;                   // of the request that follows the cut
  std::int64_t next_timeline = kNoFrame;   // the start its caller's timeline gives it
  std::int64_t expected_start;             // kNoFrame: the end of the tone that was cut
  friend void PrintTo(const CutAtCase& c, std::ostream* os) { *os << c.name; }
};

class ToneSynthCutAt : public ::testing::TestWithParam<CutAtCase> {};

TEST_P(ToneSynthCutAt, TheCutToneEndsOnItsFrameAndTheNextStartsWhereTheTimelinePutsIt) {
  const CutAtCase& c = GetParam();
  ToneSynth synth(kRate);
  synth.Queue({.id = 1, .frequency = 1000, .units = UnitsOfTicks(10)});
  const std::int64_t full_end = synth.CurrentEndFrame();
  std::vector<float> out(static_cast<std::size_t>(full_end) + 4800);
  synth.Render(out.data(), static_cast<int>(c.rendered), 1);
  synth.Queue({.id = 2, .frequency = 600, .units = UnitsOfTicks(5)});
  synth.CutAt(c.cut);
  EXPECT_FALSE(synth.HasWaiting()) << "the waiting tone is dropped";
  synth.Queue({.id = 3, .frequency = c.next_frequency, .units = UnitsOfTicks(1), .timeline_frame = c.next_timeline});
  std::int64_t at = c.rendered;
  while (synth.started_id() != 3) synth.Render(&out[static_cast<std::size_t>(at++)], 1, 1);
  EXPECT_EQ(synth.started_frame(), c.expected_start == kNoFrame ? full_end : c.expected_start);
  EXPECT_EQ(synth.CurrentEndFrame(), synth.started_frame() + FramesOfUnits(32, kRate)) << "a whole tick from its start";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToneSynthCutAt,
    ::testing::Values(
        CutAtCase{"StillToComeEndsTheToneThere", 1000, 2000, 800, kNoFrame, 2000},
        CutAtCase{"StillToComeASilenceFollowsThereToo", 1000, 2000, kSilence, 2100, 2000},
        CutAtCase{"RenderedASilenceStartsOnItsTimelineFrame", 3000, 2000, kSilence, 2010, 2010},
        CutAtCase{"RenderedASilenceIsHeldAtTheCut", 3000, 2000, kSilence, 1500, 2000},
        CutAtCase{"RenderedASilenceIsNeverPutInTheFuture", 3000, 2000, kSilence, 5000, 3000},
        CutAtCase{"RenderedASilenceWithoutATimelineStartsNow", 3000, 2000, kSilence, kNoFrame, 3000},
        CutAtCase{"RenderedAToneToBeHeardStartsNowWhole", 3000, 2000, 800, 2010, 3000},
        CutAtCase{"BeforeTheToneStartedEndsItAtItsStart", 3000, -500, kSilence, -490, 0},
        CutAtCase{"PastTheToneEndLeavesItsLength", 1000, 100000, kSilence, kNoFrame, kNoFrame}),
    [](const auto& test) { return test.param.name; });

// The same tone of 10 ticks, rendered 4000 frames past its end with nothing after it.
TEST(ToneSynthCut, ACutAfterTheEndWhenNothingSoundsLetsASilenceStartBackOnItsFrameFromTheToneEndOn) {
  struct Case {
    const char* name;
    std::int64_t cut;  // from the end of the tone
    double next_frequency;
    std::int64_t next_timeline;  // from the end of the tone
    std::int64_t expected_start;
  };
  const Case cases[] = {
      {"a silence starts on its timeline frame", 2000, kSilence, 2010, 2010},
      {"never before the tone's end", -3000, kSilence, -2990, 0},
      {"never in the future", 5000, kSilence, 5000, 4000},
      {"a tone to be heard starts now, whole", 2000, 800, 2010, 4000},
  };
  for (const Case& c : cases) {
    ToneSynth synth(kRate);
    synth.Queue({.id = 1, .frequency = 1000, .units = UnitsOfTicks(10)});
    const std::int64_t end = synth.CurrentEndFrame();
    std::vector<float> out(static_cast<std::size_t>(end) + 4001);
    synth.Render(out.data(), static_cast<int>(end) + 4000, 1);
    ASSERT_FALSE(synth.IsPlaying()) << c.name;
    synth.CutAtOrAfterTheEnd(end + c.cut);
    synth.Queue({.id = 2, .frequency = c.next_frequency, .units = UnitsOfTicks(1), .timeline_frame = end + c.next_timeline});
    EXPECT_EQ(synth.started_frame() - end, c.expected_start) << c.name;
    synth.Render(&out.back(), 1, 1);
    EXPECT_EQ(synth.CurrentEndFrame(), synth.started_frame() + FramesOfUnits(32, kRate)) << c.name << ": a whole tick";
  }
  // A tone cut short has its whole length still to come: a silence after a second cut starts now.
  ToneSynth synth(kRate);
  synth.Queue({.id = 1, .frequency = 1000, .units = UnitsOfTicks(10)});
  std::vector<float> out(1000);
  synth.Render(out.data(), 1000, 1);
  synth.CutAt(500);
  synth.CutAtOrAfterTheEnd(600);
  synth.Queue({.id = 2, .frequency = kSilence, .units = UnitsOfTicks(1), .timeline_frame = 700});
  EXPECT_EQ(synth.started_frame(), 1000);

  // A plain cut when nothing sounds leaves the silence after it to start now.
  ToneSynth plain(kRate);
  plain.Queue({.id = 1, .frequency = 1000, .units = UnitsOfTicks(1)});
  const std::int64_t end = plain.CurrentEndFrame();
  std::vector<float> rendered(static_cast<std::size_t>(end) + 4000);
  plain.Render(rendered.data(), static_cast<int>(rendered.size()), 1);
  plain.CutAt(end + 2000);
  plain.Queue({.id = 2, .frequency = kSilence, .units = UnitsOfTicks(1), .timeline_frame = end + 2010});
  EXPECT_EQ(plain.started_frame(), end + 4000);
}

TEST(ToneSynthCut, ACutStillToComeLetsTheToneSoundUpToItsFrameAndFallFromThere) {
  ToneSynth synth(kRate);
  synth.Queue({.id = 1, .frequency = 1000, .units = UnitsOfTicks(10)});
  std::vector<float> out(9600);
  synth.Render(out.data(), 1000, 1);
  synth.CutAt(2400);
  synth.Render(out.data() + 1000, 8600, 1);
  const int ramp = synth.ramp_frames();
  EXPECT_NEAR(Envelope(std::vector<float>(out.begin() + 2400 - 48, out.begin() + 2400), 48)[0], ToneVoice::kVolume,
              0.01 * ToneVoice::kVolume) << "full level up to the cut";
  for (int i = 2400 + ramp; i < 9600; ++i) ASSERT_EQ(out[i], 0.0f) << "still sounding " << i - 2400 << " frames after the cut";
  EXPECT_LE(LargestStep(out, 2400 - 100, 2400 + ramp), LargestStep(out, 1200, 2300) * 1.001) << "a click at the cut";
}

TEST(ToneSynthShape, RisesAndFallsOverAboutFiveMillisecondsWithSilenceAround) {
  // 1000 Hz at 48 kHz: one cycle is 48 frames, so the envelope is read per cycle.
  const Playback p = Play({{kSilence, 1}, {1000, 3}, {kSilence, 2}});
  const std::int64_t start = p.start_frame.at(2);
  const std::int64_t end = p.start_frame.at(3);
  const int ramp = ToneSynth(kRate).ramp_frames();
  EXPECT_NEAR(ramp, 0.005 * kRate, 1);
  for (std::int64_t i = 0; i < start; ++i) ASSERT_EQ(p.samples[i], 0.0f) << i;
  for (std::size_t i = end + ramp; i < p.samples.size(); ++i) ASSERT_EQ(p.samples[i], 0.0f) << i;

  const auto loudest = [&](std::int64_t from, std::int64_t to) {
    return Envelope(std::vector<float>(p.samples.begin() + from, p.samples.begin() + to), to - from)[0];
  };
  const double full = ToneVoice::kVolume;
  EXPECT_LT(loudest(start, start + 24), 0.03 * full) << "no hard start";
  for (std::int64_t at = start + 48; at + 48 <= start + ramp; at += 48) {
    EXPECT_GT(loudest(at, at + 48), loudest(at - 48, at)) << "rising " << at - start << " frames in";
  }
  EXPECT_NEAR(loudest(start + ramp, start + ramp + 48), full, 0.01 * full) << "risen after a ramp";
  EXPECT_NEAR(loudest(end - 48, end), full, 0.01 * full) << "full level up to the end";
  EXPECT_GT(loudest(end + ramp / 2 - 24, end + ramp / 2 + 24), 0.4 * full) << "falls after the end";
  EXPECT_LT(loudest(end + ramp - 24, end + ramp), 0.03 * full) << "fallen a ramp after the end";
}

struct JoinCase {
  const char* name;
  double frequency;
  std::vector<double> pieces;  // back-to-back tones of that frequency
  friend void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }
};

class ToneSynthJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(ToneSynthJoin, AdjacentTonesOfOneFrequencySoundAsOneWithoutDipOrClick) {
  const JoinCase& c = GetParam();
  std::vector<PlannedTone> plan;
  for (const double ticks : c.pieces) plan.push_back({c.frequency, ticks});
  plan.push_back({kSilence, 1});
  const Playback p = Play(plan);
  const int ramp = ToneSynth(kRate).ramp_frames();
  const std::size_t period = static_cast<std::size_t>(std::ceil(kRate / c.frequency));
  const std::int64_t first = p.start_frame.at(1);
  const std::int64_t last_end = p.start_frame.at(plan.size());
  // Steady level from the end of the rise to the end of the last piece, joins included.
  const std::vector<float> held(p.samples.begin() + first + ramp, p.samples.begin() + last_end);
  const std::vector<double> level = Envelope(held, period);
  ASSERT_GE(level.size(), 3u);
  const auto [low, high] = std::minmax_element(level.begin(), level.end() - 1);
  EXPECT_GT(*low, 0.98 * *high) << "a dip at a join";
  // The waveform runs on in phase across every join: no step larger than inside a piece.
  const double inside = LargestStep(p.samples, first + ramp, p.start_frame.at(2));
  for (std::size_t id = 2; id <= c.pieces.size(); ++id) {
    const std::int64_t join = p.start_frame.at(id);
    EXPECT_LE(LargestStep(p.samples, join - 2, join + 2), inside * 1.01) << "join before piece " << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ToneSynthJoin,
                         ::testing::Values(JoinCase{"TwoDits", 1000, {1, 1}},
                                           JoinCase{"HeldStraightKey", 1000, {1, 1, 1, 1, 1, 1, 1, 1}},
                                           JoinCase{"Hum", 37, {1, 1, 1, 1, 1, 1}},
                                           JoinCase{"SweepStep", 400, {2, 1}}),
                         [](const auto& test) { return test.param.name; });

TEST(ToneSynthShape, AChangeOfPitchInARunDoesNotJumpWhateverThePhaseAtTheJoin) {
  // Like the finishing sweep's first steps, from a harmonic-rich low tone to a plain one and back;
  // pieces of odd lengths put the joins at ever other phases of the waveform.
  std::vector<PlannedTone> plan;
  for (int i = 0; i < 40; ++i) plan.push_back({i % 2 == 0 ? 40.0 : 540.0, 0.37 + 0.011 * i});
  plan.push_back({kSilence, 1});
  const Playback p = Play(plan);
  const int ramp = ToneSynth(kRate).ramp_frames();
  double inside = 0;  // the steepest the two waveforms ever get away from a join
  for (std::uint64_t id = 1; id < plan.size(); ++id) {
    inside = std::max(inside, LargestStep(p.samples, p.start_frame.at(id) + ramp, p.start_frame.at(id + 1) - 2));
  }
  // Nothing steeper at a join, nor while the harmonics change over (which, done wrong, either
  // jumps or lends the new pitch harmonics past the Nyquist limit).
  for (std::uint64_t id = 2; id < plan.size(); ++id) {
    const std::int64_t join = p.start_frame.at(id);
    EXPECT_LE(LargestStep(p.samples, join - 2, join + ramp), inside * 1.01) << "click after the join before tone " << id;
  }
}

TEST(ToneSynthShape, SilenceToneAndTonesAboveHearingSoundNothing) {
  for (const double hz : {kSilence, 24000.0, 20000.0, 16500.0, 0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
    const Playback p = Play({{hz, 2}});
    EXPECT_EQ(LargestStep(p.samples, 0, static_cast<std::int64_t>(p.samples.size())), 0.0) << hz << " Hz";
    EXPECT_EQ(p.end_frame, std::llround(IdealFrame(2, kRate))) << "takes its time: " << hz << " Hz";
  }
  // The top of the audible range is still heard, and a low sample rate mutes what it cannot carry.
  EXPECT_GT(LargestStep(Play({{15000, 2}}).samples, 0, 5000), 0.0);
  EXPECT_EQ(LargestStep(Play({{12000, 2}}, 22050).samples, 0, 5000), 0.0);
}

// A low tone's square-wave harmonics up to 3 kHz at its phase, faded out between 120 and 240 Hz.
double SquareWaveHarmonics(double hz, double phase) {
  const double gain = std::clamp((240 - hz) / 120, 0.0, 1.0);
  double sum = 0;
  for (int k = 3; k <= 2 * ToneVoice::kHarmonics + 1 && k * hz <= 3000; k += 2) {
    sum += gain * std::sin(2 * std::numbers::pi * k * phase) / k;
  }
  return sum;
}

double NextPhase(double phase, double hz) {
  phase += hz / kRate;
  return phase >= 1 ? phase - 1 : phase;
}

TEST(ToneSynthShape, LowTonesAreTheirSquareWaveSumSampleForSampleThroughEveryChangeOfPitch) {
  // 37 Hz is summed once and found again after the other pitches; 80 Hz takes the place of 180
  // while 37 fades out.
  ToneVoice voice(kRate);
  const int ramp = voice.ramp_frames();
  double phase = 0;
  double before_hz = 0;
  for (const double hz : {37.0, 180.0, 37.0, 80.0, 37.0, 1000.0}) {
    voice.Press(hz);
    double fading_phase = phase;
    double worst = 0;
    for (int n = 0; n < kRate / 2; ++n) {
      float sample = 0;
      voice.Render(&sample, 1, 1);
      // The old pitch's harmonics fade out at their own frequency while the new ones fade in.
      const double old_share = before_hz > 0 && n < ramp ? static_cast<double>(ramp - n) / ramp : 0;
      const double expected = ToneVoice::kVolume * (std::sin(2 * std::numbers::pi * phase) +
                                                    old_share * SquareWaveHarmonics(before_hz, fading_phase) +
                                                    (1 - old_share) * SquareWaveHarmonics(hz, phase));
      const bool rising = before_hz == 0 && n < ramp;
      if (!rising) worst = std::max(worst, std::abs(sample - expected));
      phase = NextPhase(phase, hz);
      fading_phase = NextPhase(fading_phase, before_hz);
    }
    EXPECT_LT(worst, 1e-3 * ToneVoice::kVolume) << hz << " Hz after " << before_hz << " Hz: within -60 dB";
    before_hz = hz;
  }
}

TEST(ToneSynthShape, LowTonesCarrySquareWaveHarmonicsAndHighTonesArePureSines) {
  // `before` sounds first, straight into the measured tone.
  const auto harmonic_ratio = [](double hz, int k, double before = kSilence) {
    const Playback p = Play({{before, 1}, {hz, 40}});
    const std::vector<float> steady(p.samples.begin() + kRate / 2, p.samples.begin() + kRate / 2 + kRate);
    return ToneMagnitude(steady, k * hz, kRate) / ToneMagnitude(steady, hz, kRate);
  };
  EXPECT_NEAR(harmonic_ratio(37, 3), 1.0 / 3, 0.02) << "the hum's third harmonic";
  EXPECT_NEAR(harmonic_ratio(37, 5), 1.0 / 5, 0.02);
  EXPECT_NEAR(harmonic_ratio(80, 3), 1.0 / 3, 0.02) << "the tuning chirp";
  EXPECT_LT(harmonic_ratio(37, 2), 0.01) << "odd harmonics only";
  EXPECT_LT(harmonic_ratio(37, 83), 0.001) << "band-limited: nothing above 3 kHz";
  EXPECT_LT(harmonic_ratio(1000, 3), 0.001) << "a Morse tone is a plain sine";
  EXPECT_LT(harmonic_ratio(400, 3), 0.001);
  // Pitches that follow one another without a break take on each other's harmonics in full.
  EXPECT_LT(harmonic_ratio(1000, 3, 40), 0.001) << "after the sweep's 40 Hz";
  EXPECT_NEAR(harmonic_ratio(50, 3, 80), 1.0 / 3, 0.02) << "the chirp's second tone";
}

}  // namespace
}  // namespace veka
