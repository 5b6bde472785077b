#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/tone_rules.h"
#include "platform/sound/feed/renderer_starter.h"
#include "platform/sound/feed/settle_history.h"
#include "platform/sound/renderers.h"

namespace veka {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using testing::Device;
using testing::DeviceStream;

constexpr int kRate = testing::kRendererRate;

// A tone's onset in the recording follows the device's own clock, so it is held to what the
// design promises: never early, at most a millisecond late. The onset is found where the rising
// tone first reaches the onset level: its first frames lie below it (0.3 of full scale on a 5 ms
// rise), so it is found one to three frames after its first, by the phase it begins at, and a
// request that returns on time looks up to three frames early (seen: -0.215 ms).
constexpr duration<double, std::milli> kOnsetEarliest{-3000.0 / testing::kRendererRate};
constexpr duration<double, std::milli> kOnsetLatest{1.0};
// When Tone returns is when the program's thread woke, which on a loaded machine (the tests run
// many at a time, some under sanitizers) may be some milliseconds after the moment it set: seen
// 4 ms past the bound below under the sanitizers with the browser suites running beside.
constexpr duration<double, std::milli> kReturnLatest{8.0};
// A tone that starts the stream is heard before the stream can say when: its request returns once
// a buffer of the device's own has, up to a device period (a buffer here) after the tone is heard.
constexpr duration<double, std::milli> kStartingReturnLatest =
    kReturnLatest + duration<double, std::milli>(1000.0 * testing::kRendererBuffer / testing::kRendererRate);

// The output's rule for stopping: idle for a tenth of a second, or 16 silences in a row and
// 0.3 s of them.
constexpr ToneFeed::PausePolicy kStopsInQuiet{.idle_frames = kRate / 10, .silence_frames = kRate * 3 / 10,
                                              .silences_in_a_row = 16};
// A sound server's whole latency (40 ms) left out of a new stream's first buffers.
const DeviceStream::Options kHeardLaterThanItSays{.latency = milliseconds(40), .confirm_after = milliseconds(3),
                                                  .prefill_buffers = 4, .unheard_latency = milliseconds(40)};
// A device whose first buffers, asked for at once as a start fills its queue, say they are heard
// at once, 8 ms too soon (a sound server's share, which only the buffers that come once the
// device plays include).
const DeviceStream::Options kSays8MsTooLittle{.latency = milliseconds(8), .confirm_after = milliseconds(3),
                                              .prefill_buffers = 4, .unheard_latency = milliseconds(8)};

Clock::duration Ticks(double ticks) {
  return std::chrono::duration_cast<Clock::duration>(duration<double>(ticks / kTicksPerSecond));
}

double Milliseconds(Clock::duration d) { return duration<double, std::milli>(d).count(); }

struct Step {
  double frequency;
  double ticks;
};

struct Played {
  std::vector<Clock::time_point> returns;  // when each request returned
  Clock::time_point origin;                // when the first was heard, by the returns
  std::vector<Clock::time_point> places;   // where the timeline puts each tone that Sounds
  std::vector<Clock::time_point> returns_of_sounding;
  std::vector<double> ticks_of_sounding;  // where each tone that Sounds begins, from the start

  // The places of the tones that Sound when the first is heard at `first`: a tone that starts
  // the stream returns up to a device period after it is heard, so its return is no origin.
  std::vector<Clock::time_point> PlacesAfter(Clock::time_point first) const {
    std::vector<Clock::time_point> after;
    for (const double ticks : ticks_of_sounding) after.push_back(first + Ticks(ticks - ticks_of_sounding.front()));
    return after;
  }
};

// Plays the steps back to back. A request never returns before its tone is heard, but may
// return late on a loaded machine (more so under the sanitizers), so the timeline's start is
// the earliest that any return allows: the first's alone would carry its own lateness into
// every place.
Played Play(ToneFeed& feed, const std::vector<Step>& steps) {
  Played played;
  std::vector<double> ticks_before;
  double ticks = 0;
  for (const Step& step : steps) {
    feed.Tone(step.frequency, step.ticks);
    played.returns.push_back(Clock::now());
    ticks_before.push_back(ticks);
    if (Sounds(step.frequency)) {
      played.returns_of_sounding.push_back(played.returns.back());
      played.ticks_of_sounding.push_back(ticks);
    }
    ticks += step.ticks;
  }
  played.origin = Clock::time_point::max();
  for (std::size_t i = 0; i < played.returns.size(); ++i) {
    played.origin = std::min(played.origin, played.returns[i] - Ticks(ticks_before[i]));
  }
  for (const double sounding : played.ticks_of_sounding) played.places.push_back(played.origin + Ticks(sounding));
  return played;
}

// Every onset heard lies on its tone's place, but the first may be where a stream that started
// late joined a tone already under way (heard from where it stood).
void ExpectOnsetsOnTheirPlaces(const std::vector<Clock::time_point>& onsets,
                               const std::vector<Clock::time_point>& places, double tone_ticks,
                               const std::string& what) {
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    std::size_t k = 0;
    while (k + 1 < places.size() && places[k + 1] <= onsets[i] + microseconds(200)) ++k;
    const duration<double, std::milli> off = onsets[i] - places[k];
    const bool joined_under_way = i == 0 && off > kOnsetLatest && onsets[i] < places[k] + Ticks(tone_ticks);
    if (joined_under_way) continue;
    EXPECT_GE(off.count(), kOnsetEarliest.count()) << what << ": onset " << i << " early";
    EXPECT_LE(off.count(), kOnsetLatest.count()) << what << ": onset " << i << " late";
  }
}

// Each sounding tone's request returned once the tone was heard, never before it, and at most
// `first_latest` (the first) or kReturnLatest (the others) after.
void ExpectReturnsWhenHeard(const Played& played, const std::vector<Clock::time_point>& onsets,
                            duration<double, std::milli> first_latest, const std::string& what) {
  for (std::size_t i = 0; i < onsets.size(); ++i) {
    const duration<double, std::milli> late = played.returns_of_sounding[i] - onsets[i];
    const duration<double, std::milli> latest = i == 0 ? first_latest : kReturnLatest;
    EXPECT_GE(late.count(), kOnsetEarliest.count()) << what << ": tone " << i << " returned before it was heard";
    EXPECT_LE(late.count(), latest.count()) << what << ": tone " << i << " returned after it was heard";
  }
}

// Plays `count` cases side by side, each on a thread of its own (each takes real time), and then
// runs the check that each play returned, on the test's own thread.
void SideBySide(std::size_t count, const std::function<std::function<void()>(std::size_t)>& play) {
  std::vector<std::function<void()>> checks(count);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < count; ++i) threads.emplace_back([&, i] { checks[i] = play(i); });
  for (std::thread& thread : threads) thread.join();
  for (const auto& check : checks) check();
}

// However long the stream takes to start, the program's thread never waits for it: time goes on
// by the clock, and once the stream runs every tone is heard on its place. The three starts run
// side by side, each with its own feed and stream.
TEST(ToneFeedTiming, ASlowStartCostsSoundButNeverTheTimeline) {
  const std::vector<milliseconds> starts = {milliseconds(300), milliseconds(1700), milliseconds(5000)};
  SideBySide(starts.size(), [&](std::size_t s) -> std::function<void()> {
    Device device(kRate, {.idle_frames = kRate / 10},
                  {.latency = milliseconds(20), .start_delay = starts[s]});
    std::vector<Step> steps;
    const double ticks = (Milliseconds(starts[s]) / 1000 + 0.8) * kTicksPerSecond;
    for (double t = 0; t < ticks; t += 2) {
      steps.push_back({1000, 1});
      steps.push_back({kSilence, 1});
    }
    const Clock::time_point asked = Clock::now();
    const Played played = Play(device.feed, steps);
    const std::vector<Clock::time_point> onsets = device.stream.Onsets();
    const bool lost = device.feed.renderer_lost();
    return [=] {
      const std::string what = "start of " + std::to_string(starts[s].count()) + " ms";
      EXPECT_LT(Milliseconds(played.returns.front() - asked), 80) << what << ": the first tone waited for the start";
      for (std::size_t i = 1; i < played.returns.size(); ++i) {
        const duration<double, std::milli> late = played.returns[i] - (played.origin + Ticks(i));
        EXPECT_GE(late.count(), kOnsetEarliest.count()) << what << ": request " << i << " returned early";
        EXPECT_LE(late.count(), kReturnLatest.count()) << what << ": request " << i << " returned late";
      }
      EXPECT_GE(onsets.size(), 4u) << what << ": the stream never joined";
      ExpectOnsetsOnTheirPlaces(onsets, played.places, 1, what);
      EXPECT_FALSE(lost) << what << ": a slow start was taken for a lost device";
    };
  });
}

struct QuietCase {
  std::string name;
  std::vector<Step> between;  // after a tone, before the next
  bool stream_stops;
};

std::vector<Step> Silences(int count, double ticks = 1) { return std::vector<Step>(count, {kSilence, ticks}); }

std::vector<Step> SilentPitchTurn() {
  // A station keyed at the silent pitch: its elements and spaces, all silence.
  std::vector<Step> turn;
  for (int symbol = 0; symbol < 3; ++symbol) {
    for (const double element : {1.0, 3.0, 1.0}) {
      turn.push_back({kSilence, element});
      turn.push_back({kSilence, 1});
    }
    turn.push_back({kSilence, 3});
  }
  return turn;
}

struct DeviceCase {
  std::string name;
  DeviceStream::Options options;
};

// A device of 30 ms latency that says so from its first buffer, one whose first buffers say
// 8 ms too little, and the same again with its filling held up for 4.5 ms after the first buffer
// (a loaded machine): the buffers that follow are still its queue's, and say what the first said.
const std::vector<DeviceCase>& Devices() {
  DeviceStream::Options held_up = kSays8MsTooLittle;
  held_up.fill_stall = microseconds(4500);
  static const std::vector<DeviceCase> devices = {
      {"a device that says its latency", {.latency = milliseconds(30), .confirm_after = milliseconds(3)}},
      {"a device whose first buffers say 8 ms too little", kSays8MsTooLittle},
      {"a device whose first buffers say 8 ms too little, held up while it fills", held_up},
  };
  return devices;
}

// After any stretch of quiet, the next tone comes where the timeline puts it. When the stream
// stopped meanwhile, the clock carried on from the frame being heard at the pause (by the
// stream's latency, 30 ms here: not the frame rendered last), and the stream started again
// joins there; when its first buffers said it is heard sooner than it is, the silence before the
// tone makes up for it once the stream says the truth. Each request returns when its tone is
// heard, so a Delay after one is counted from what the user hears.
TEST(ToneFeedTiming, AfterQuietTheNextToneIsHeardOnItsPlaceAndEachRequestReturnsWhenHeard) {
  const std::vector<QuietCase> quiets = {
      {"1 silence", Silences(1), false},        {"2 silences", Silences(2), false},
      {"16 silences", Silences(16), true},      {"40 silences", Silences(40), true},
      {"a silent-pitch turn", SilentPitchTurn(), true},
  };
  std::vector<std::pair<QuietCase, DeviceCase>> cases;
  for (const DeviceCase& device : Devices()) {
    for (const QuietCase& quiet : quiets) cases.emplace_back(quiet, device);
  }
  SideBySide(cases.size(), [&](std::size_t c) -> std::function<void()> {
    const auto& [quiet, device_case] = cases[c];
    Device device(kRate, kStopsInQuiet, device_case.options);
    std::vector<Step> steps = {{1000, 1}};
    steps.insert(steps.end(), quiet.between.begin(), quiet.between.end());
    steps.push_back({800, 1});
    steps.push_back({kSilence, 1});
    const Played played = Play(device.feed, steps);
    const std::vector<Clock::time_point> onsets = device.stream.Onsets();
    const int starts = device.stream.starts();
    return [=, &cases] {
      const std::string what = cases[c].first.name + ", " + cases[c].second.name;
      ASSERT_EQ(onsets.size(), 2u) << what;
      ExpectOnsetsOnTheirPlaces(onsets, played.PlacesAfter(onsets[0]), 1, what);
      ExpectReturnsWhenHeard(played, onsets, kStartingReturnLatest, what);
      EXPECT_EQ(starts, cases[c].first.stream_stops ? 2 : 1) << what << ": the stream's starts";
    };
  });
}

// A run's account of when it is heard may be off by a little for as long as it runs (through a
// sound server's ALSA plugin by a few tenths of a millisecond, differently in every run), and
// nothing in the run shows it. Of two tones, each after a stopped stream, the second, placed by a
// run that says it is heard 0.25 ms later than it is, against the clock that an exact run left,
// still comes no sooner than its place after the first, and less than a millisecond after it;
// runs between them that keep the device awake and sound nothing (four here, one every 4 s in the
// program) do not add to that. Ten such turns side by side: an onset is found up to two frames
// (0.25 ms) off by the phase its tone begins at, so each turn is held to that, and their mean to
// not early at all. Seen when the feed had no allowance for such runs: 0.04 to 0.29 ms early,
// every turn; when it gave the allowance back after a run that sounded: 0.00 to 0.29 ms early;
// when the runs that sound nothing kept it too: 1.3 to 1.6 ms late.
TEST(ToneFeedTiming, ARunWhoseAccountIsALittleOffPlaysTheToneAfterAStopNoSoonerThanItsPlace) {
  constexpr std::size_t kTurns = 10;
  constexpr ToneFeed::PausePolicy kStopsSoon{.idle_frames = kRate / 10, .silence_frames = kRate / 10,
                                             .silences_in_a_row = 4};
  constexpr int kSilences = 16;
  constexpr int kWarmUps = 4;
  constexpr int kFirstWarmUpAfter = 6;  // silences: the stream has stopped by then
  DeviceStream::Options options{.latency = milliseconds(30), .confirm_after = milliseconds(3)};
  options.says_later_by_run = std::vector<microseconds>(2 + kWarmUps, microseconds(0));
  options.says_later_by_run.push_back(microseconds(250));
  std::vector<double> offs;
  SideBySide(kTurns, [&](std::size_t) -> std::function<void()> {
    Device device(kRate, kStopsSoon, options);
    const auto tone_after_quiet = [&](bool warm_ups) {
      for (int silence = 0; silence < kSilences; ++silence) {
        device.feed.Tone(kSilence, 1);
        const int after = silence + 1 - kFirstWarmUpAfter;
        if (warm_ups && after >= 0 && after % 2 == 0 && after / 2 < kWarmUps) device.feed.WarmUpRenderer();
      }
      device.feed.Tone(1000, 1);
    };
    device.feed.Tone(1000, 1);
    tone_after_quiet(false);
    tone_after_quiet(true);
    device.feed.Tone(kSilence, 1);
    const std::vector<Clock::time_point> onsets = device.stream.Onsets();
    const int starts = device.stream.starts();
    return [=, &offs] {
      ASSERT_EQ(starts, 3 + kWarmUps) << "the stream's starts";
      ASSERT_EQ(onsets.size(), 3u);
      const double off = Milliseconds(onsets[2] - onsets[1] - Ticks(1 + kSilences));
      EXPECT_GE(off, 2 * kOnsetEarliest.count() / 3) << "the tone after the stop came early";
      EXPECT_LE(off, kOnsetLatest.count() - 2 * kOnsetEarliest.count() / 3) << "the tone after the stop came late";
      offs.push_back(off);
    };
  });
  ASSERT_EQ(offs.size(), kTurns);
  double mean = 0;
  for (const double off : offs) mean += off / static_cast<double>(offs.size());
  EXPECT_GE(mean, 0.0) << "the tones after the stop came early on the whole";
}

// A stream can turn out to be heard later than it joined by more than the silence left before the
// tone it was started for (a sound server's whole latency, here 40 ms against some 20 ms of
// silence). That tone then loses its head and is heard from where it stands: it ends on its
// place, its request returns there, and the tone after is on its place too. Nothing is early.
TEST(ToneFeedTiming, AStreamHeardLaterThanTheSilenceLeftCutsTheHeadOfTheToneAndShiftsNothing) {
  Device device(kRate, kStopsInQuiet, kHeardLaterThanItSays);
  std::vector<Step> steps = {{1000, 1}};
  const std::vector<Step> silences = Silences(40);
  steps.insert(steps.end(), silences.begin(), silences.end());
  steps.insert(steps.end(), {{800, 1}, {kSilence, 2}, {600, 1}, {kSilence, 1}});
  const Played played = Play(device.feed, steps);
  const std::vector<Clock::time_point> onsets = device.stream.Onsets();
  const std::vector<Clock::time_point> ends = device.stream.Ends();
  ASSERT_EQ(onsets.size(), 3u);
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(device.stream.starts(), 2) << "the stream kept running through the silences";
  const std::vector<Clock::time_point> places = played.PlacesAfter(onsets[0]);
  // The first tone is heard whole: how long after its place plus its length the fall is heard
  // is the same for every tone that ends on its place.
  const Clock::duration fall = ends[0] - (places[0] + Ticks(1));
  const duration<double, std::milli> cut = onsets[1] - places[1];
  EXPECT_GT(cut.count(), kOnsetLatest.count()) << "the stream was not late after all: the case is not shown";
  EXPECT_LT(cut, Ticks(1)) << "the tone was lost whole";
  // The two ends and the tone's place each round to a frame (an eighth of a millisecond here).
  const duration<double, std::milli> end_earliest = 3 * DeviceStream::FrameTime(1);
  const duration<double, std::milli> end_late = ends[1] - (places[1] + Ticks(1) + fall);
  EXPECT_GE(end_late.count(), -end_earliest.count()) << "the cut tone ended early";
  EXPECT_LE(end_late.count(), kOnsetLatest.count()) << "the cut tone was shifted later";
  const duration<double, std::milli> returned = played.returns_of_sounding[1] - places[1];
  EXPECT_GE(returned.count(), kOnsetEarliest.count()) << "the cut tone returned before its place";
  EXPECT_LE(returned.count(), kReturnLatest.count()) << "the cut tone returned after its place";
  EXPECT_GE(Milliseconds(onsets[2] - places[2]), kOnsetEarliest.count()) << "the tone after came early";
  EXPECT_LE(Milliseconds(onsets[2] - places[2]), kOnsetLatest.count()) << "the tone after was late";
}

// A pause of some ticks with the stream stopped (a test's preparation), and then a tone asked for
// only as the pause's last tick begins. The stream is started ahead of the pause's end, so that
// even one whose first buffers say it is heard 40 ms sooner than it is has settled by then: the
// tone is heard whole, as long as the one after it, and neither comes early. So too when the
// screen before sent silence tick after tick (the straight key with no key held) and then went
// quiet: those silences were a run of their own.
TEST(ToneFeedTiming, AToneAfterAPauseWithTheStreamStoppedIsHeardWhole) {
  const struct {
    const char* name;
    int silences_before;
  } cases[] = {{"after a quiet menu", 0}, {"after a screen that sent silences", 20}};
  for (const auto& c : cases) {
    Device device(kRate, kStopsInQuiet, kHeardLaterThanItSays);
    for (int i = 0; i < c.silences_before; ++i) device.feed.Tone(kSilence, 1);
    std::this_thread::sleep_for(milliseconds(300));
    const Played played =
        Play(device.feed, {{kSilence, 20}, {kSilence, 1}, {800, 2}, {kSilence, 2}, {600, 2}, {kSilence, 1}});
    const std::vector<Clock::time_point> onsets = device.stream.Onsets();
    const std::vector<Clock::time_point> ends = device.stream.Ends();
    ASSERT_EQ(onsets.size(), 2u) << c.name;
    ASSERT_EQ(ends.size(), 2u) << c.name;
    EXPECT_EQ(device.stream.starts(), 1) << c.name;
    const duration<double, std::milli> first = ends[0] - onsets[0];
    const duration<double, std::milli> second = ends[1] - onsets[1];
    EXPECT_NEAR(first.count(), second.count(), 3 * 1000.0 / kRate) << c.name << ": the tone after the pause lost its head";
    ExpectOnsetsOnTheirPlaces(onsets, played.PlacesAfter(onsets[0]), 2, c.name);
    ExpectReturnsWhenHeard(played, onsets, kReturnLatest, c.name);
  }
}

// A stream started with nothing to play (as the output opens, so that the device is ready) fills
// its queue ahead of time and stops again. A tone asked for just after is heard as soon as the
// stream started again can play it, with nothing to wait out (no frame had a place yet), and its
// request never returns before it is heard, and at most a device period after.
TEST(ToneFeedTiming, AToneJustAfterAWarmUpReturnsWhenItIsHeard) {
  for (const DeviceCase& device_case : Devices()) {
    Device device(kRate, {.idle_frames = kRate / 20}, device_case.options);
    device.feed.WarmUpRenderer();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (device.stream.starts() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(1));
    ASSERT_TRUE(device.stream.AwaitPause()) << device_case.name;
    const Clock::time_point asked = Clock::now();
    const Played played = Play(device.feed, {{1000, 2}, {kSilence, 3}, {600, 1}, {kSilence, 1}});
    const std::vector<Clock::time_point> onsets = device.stream.Onsets();
    ASSERT_EQ(onsets.size(), 2u) << device_case.name;
    ExpectReturnsWhenHeard(played, onsets, kStartingReturnLatest, device_case.name);
    EXPECT_LT(Milliseconds(onsets[0] - asked), 30 + 10) << device_case.name << ": the first tone waited out skipped frames";
    ExpectOnsetsOnTheirPlaces(onsets, played.PlacesAfter(onsets[0]), 2, device_case.name);
  }
}

// Once the stream's runs have settled alike, a tone that starts the stream is let go when it is
// heard, by the latest of them, not a device period later when its own run settles; so too after
// a long quiet while the sink was held awake. Where they settled far apart, or the sink may have
// slept since the last, there is nothing to go by: the tone waits for its own run to settle, and
// no request returns before its tone is heard. Each run is one short tone and the quiet that
// stops the stream.
TEST(ToneFeedTiming, OnceRunsSettleAlikeAToneThatStartsTheStreamReturnsWhenHeard) {
  constexpr int kAlike = static_cast<int>(SettleHistory::kRemembered);
  struct RunsCase {
    std::string name;
    std::vector<microseconds> later_by_run;
    int runs;
    std::chrono::milliseconds quiet_before_last;
    bool sink_held_awake;
    bool let_go_when_heard;
  };
  std::vector<microseconds> far_apart;
  for (int run = 0; run < kAlike; ++run) far_apart.push_back(milliseconds(run % 4));
  far_apart.push_back(milliseconds(6));
  std::vector<microseconds> after_sleep(kAlike, microseconds(0));
  after_sleep.push_back(milliseconds(3));
  const std::vector<RunsCase> cases = {
      {"runs that settle alike", {}, kAlike + 8, milliseconds(0), false, true},
      {"runs that settle up to 3 ms apart, then 3 ms later than any", far_apart, kAlike + 2, milliseconds(0), false,
       false},
      {"runs alike, then a sink that may have slept and is heard 3 ms later", after_sleep, kAlike + 1,
       milliseconds(5200), false, false},
      {"runs alike, then as long a quiet with the sink held awake", {}, kAlike + 1, milliseconds(5200), true, true},
  };
  SideBySide(cases.size(), [&](std::size_t c) -> std::function<void()> {
    const RunsCase& runs_case = cases[c];
    DeviceStream::Options options = kSays8MsTooLittle;
    options.later_by_run = runs_case.later_by_run;
    Device device(kRate, {.idle_frames = kRate / 20}, options);
    device.feed.SetSinkHeldAwake(runs_case.sink_held_awake);
    std::vector<Clock::time_point> returns;
    for (int run = 0; run < runs_case.runs; ++run) {
      if (run == runs_case.runs - 1) std::this_thread::sleep_for(runs_case.quiet_before_last);
      device.feed.Tone(1000, 0.25);
      returns.push_back(Clock::now());
      device.feed.Tone(kSilence, 0.25);
      if (!device.stream.AwaitPause()) break;
    }
    const std::vector<Clock::time_point> onsets = device.stream.Onsets();
    const int starts = device.stream.starts();
    return [=, &cases] {
      const RunsCase& checked = cases[c];
      ASSERT_EQ(starts, checked.runs) << checked.name << ": the stream's starts";
      ASSERT_EQ(onsets.size(), returns.size()) << checked.name;
      std::vector<double> late_once_alike;
      for (std::size_t run = 0; run < onsets.size(); ++run) {
        const double late = Milliseconds(returns[run] - onsets[run]);
        EXPECT_GE(late, kOnsetEarliest.count()) << checked.name << ": run " << run << " returned before it was heard";
        EXPECT_LE(late, kStartingReturnLatest.count()) << checked.name << ": run " << run << " returned after it was heard";
        if (run >= static_cast<std::size_t>(kAlike)) late_once_alike.push_back(late);
      }
      if (!checked.let_go_when_heard) return;
      // A loaded machine may wake any request late, but not most of them by half a period.
      std::nth_element(late_once_alike.begin(), late_once_alike.begin() + late_once_alike.size() / 2, late_once_alike.end());
      const double half_period = 500.0 * testing::kRendererBuffer / kRate;
      EXPECT_LT(late_once_alike[late_once_alike.size() / 2], half_period)
          << checked.name << ": the tones still waited for their runs to settle";
    };
  });
}

// A tone after a long idle begins a run of its own: it is heard as soon as the stream started
// again can play it, and its request returns then, so the silence before it, as the program
// counts it with a Delay, is what the user hears.
TEST(ToneFeedTiming, ADelayAfterATonesStartIsTheSilenceHeardBeforeTheNext) {
  Device device(kRate, {.idle_frames = kRate / 10}, {.latency = milliseconds(30)});
  device.feed.Tone(1000, 1);
  const Clock::time_point first = Clock::now();
  std::this_thread::sleep_for(milliseconds(1000));
  const Clock::time_point asked = Clock::now();
  device.feed.Tone(800, 1);
  const Clock::time_point second = Clock::now();
  const std::vector<Clock::time_point> onsets = device.stream.Onsets();
  ASSERT_EQ(onsets.size(), 2u);
  EXPECT_EQ(device.stream.starts(), 2) << "the stream kept running through a second of quiet";
  const duration<double, std::milli> silence = onsets[1] - onsets[0];
  const duration<double, std::milli> counted = second - first;
  // Either request may be let go late by a loaded machine: the first as much as the second.
  EXPECT_GE((counted - silence).count(), -kReturnLatest.count()) << "the program counted less than was heard";
  EXPECT_LE((counted - silence).count(), kReturnLatest.count()) << "the program counted more than was heard";
  EXPECT_LT(Milliseconds(second - asked), 30 + 10) << "a fresh tone waits only for the stream's latency";
}

// An output destroyed while its stream is still starting leaves the start to finish on its own,
// with what it uses: nothing is freed under it (the sanitizer build checks), and the program's
// thread waits only a moment.
TEST(ToneFeedTiming, DestroyedDuringAStuckStartNothingIsFreedUnderTheStart) {
  struct Output {
    Output() : feed(kRate, [] {}), stream(feed, {.start_delay = milliseconds(800)}) {}
    ToneFeed feed;
    DeviceStream stream;
  };
  auto output = std::make_shared<Output>();
  const Clock::time_point begun = Clock::now();
  {
    RendererStarter starter([output] { output->stream.Start(); });
    output->feed.UseRenderer({.idle_frames = kRate / 10}, [&starter] { starter.Request(); });
    output->feed.Tone(1000, 1);  // asks for the start and goes on by the clock
    EXPECT_FALSE(starter.Stop()) << "the start should still be under way";
  }
  output.reset();  // the start still holds its share
  EXPECT_LT(Milliseconds(Clock::now() - begun), 700) << "the destruction waited for the start";
  std::this_thread::sleep_for(milliseconds(400));  // the start ends and lets go of the output
}

}  // namespace
}  // namespace veka
