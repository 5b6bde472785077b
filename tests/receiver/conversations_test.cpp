/*
 * Plays simulated conversations on a TestRig under many random seeds and checks the Morse that was
 * sent. Play fixes the seed and pitch, runs one conversation and returns its text and sounding
 * tones; the readers from conversation_reader.h then take the text apart. Besides checking each
 * conversation, the tests add up over all seeds how often the optional forms occurred. The
 * standard conversations are played once and shared through StandardRuns.
 */
#include "receiver/conversations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "conversation_reader.h"
#include "receiver_test_support.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::ContestSeen;
using testing::IsUsCall;
using testing::LoggedTone;
using testing::SentText;
using testing::StandardSeen;
using testing::TestRig;

// Enough runs for the optional forms to turn up; the standard conversations use three times as
// many, 450.
constexpr int kSeeds = 150;
constexpr double kUsersPitch = 700;

struct Played {
  std::string text;  // as meant, the corrected sending errors taken out
  int corrections = 0;
  std::vector<LoggedTone> sounding;
};

// The seed, the pitch and the text recorder are all set up before the conversation starts. Play
// sets Pitch itself, so a test that needs another value must set it inside the conversation it
// passes.
Played Play(TestRig& rig, std::int64_t seed, const std::function<void(App&)>& conversation) {
  rig.app.services.Reseed(seed);
  rig.app.settings.Pitch = kUsersPitch;
  SentText sent(rig);
  conversation(rig.app);
  Played played;
  played.text = testing::WithoutCorrections(sent.Text(), &played.corrections);
  played.sounding = rig.vm.SoundingTones();
  return played;
}

bool IsStationPitch(double pitch, int width) {
  // The middle itself is ruled out: with a width of 50, 950 and 1050 pass and 1000 fails.
  return pitch != 1000 && std::abs(pitch - 1000) <= width;
}

TEST(ContestQso, EveryConversationIsMadeOfTheContestPieces) {
  int first_calls_of_four = 0;
  int conversations_with_answers = 0;
  int repeated_cqs = 0;
  int corrections = 0;
  std::set<char> letters;
  std::set<int> report_counts;
  for (std::int64_t seed = 1; seed <= kSeeds; ++seed) {
    TestRig rig;
    const Played played = Play(rig, seed, [](App& app) { ContestQso(app); });
    ContestSeen seen;
    ASSERT_TRUE(testing::ReadContest(played.text, rig.app, seen)) << "seed " << seed;
    // The first CQ may repeat the call four times; from the first answer on, at most three.
    first_calls_of_four += seen.pieces.front().calls == 4;
    bool answered = false;
    for (const ContestSeen::Piece& piece : seen.pieces) {
      // Stays true once set, so the limit of three also holds for CQs sent after the first answer.
      answered = answered || piece.answer;
      if (answered) {
        EXPECT_LE(piece.calls, 3) << "seed " << seed;
      }
    }
    conversations_with_answers += seen.answers > 0;
    repeated_cqs += seen.cq_calls > 1;
    letters.insert(seen.report_letters.begin(), seen.report_letters.end());
    report_counts.insert(seen.report_counts.begin(), seen.report_counts.end());
    corrections += played.corrections;
    for (const LoggedTone& t : played.sounding) {
      ASSERT_TRUE(IsStationPitch(t.frequency, 50)) << t.frequency << " seed " << seed;
    }
  }
  // These totals show that the rarer forms did occur; without them the loop could pass without
  // having met a single one.
  EXPECT_GT(first_calls_of_four, 0);
  EXPECT_GT(conversations_with_answers, kSeeds / 3);
  EXPECT_GT(repeated_cqs, 0);
  EXPECT_EQ(letters, (std::set<char>{'9', 'N'}));
  EXPECT_EQ(report_counts, (std::set<int>{1, 2, 11, 12}));
  EXPECT_GT(corrections, 0);
}

struct StandardRun {
  std::int64_t seed;
  Played played;
  StandardSeen seen;
  // Whether the text fitted. The tests assert this before they use seen, which is filled only in
  // part after a misfit.
  bool read;
};

// Many standard conversations, played once for all the tests that look at them.
const std::vector<StandardRun>& StandardRuns() {
  // Filled on first use, then kept for the rest of the program. The outcome is stored instead of
  // asserted because ASSERT macros need a function that returns void.
  static const std::vector<StandardRun> runs = [] {
    std::vector<StandardRun> all;
    for (std::int64_t seed = 1; seed <= 3 * kSeeds; ++seed) {
      TestRig rig;
      StandardRun run{seed, Play(rig, seed, [](App& app) { StandardQso(app, kUsersPitch); }), {},
                      false};
      run.read = testing::ReadStandard(run.played.text, rig.app, run.seen);
      all.push_back(std::move(run));
    }
    return all;
  }();
  return runs;
}

TEST(StandardQso, EveryConversationIsMadeOfTheStandardPieces) {
  int with_answers = 0;
  int dx_calls = 0;
  std::set<std::string> heights;
  for (const StandardRun& run : StandardRuns()) {
    ASSERT_TRUE(run.read) << "seed " << run.seed;
    with_answers += !run.seen.answers.empty();
    dx_calls += run.seen.dx_call;
    heights.insert(run.seen.heights.begin(), run.seen.heights.end());
    const auto& sounding = run.played.sounding;
    // An empty list has to stop the test here, as front() is called on it next.
    ASSERT_FALSE(sounding.empty());
    // The caller sends at the user's pitch, the answers within 75 Hz of 1000 Hz.
    EXPECT_EQ(sounding.front().frequency, kUsersPitch) << "seed " << run.seed;
    for (const LoggedTone& t : sounding) {
      ASSERT_TRUE(t.frequency == kUsersPitch || IsStationPitch(t.frequency, 75))
          << t.frequency << " seed " << run.seed;
    }
  }
  const int runs = static_cast<int>(StandardRuns().size());
  EXPECT_GT(with_answers, runs / 3);
  EXPECT_GT(dx_calls, runs / 6);
  // An exact match: each height from 20 to 80 must occur in some run, and no other may.
  EXPECT_EQ(heights, (std::set<std::string>{"20", "30", "40", "50", "60", "70", "80"}));
}

TEST(StandardQso, ADxCallIsOnlyAnsweredAcrossTheBorder) {
  int dx_answers = 0;
  int same_side_answers = 0;
  for (const StandardRun& run : StandardRuns()) {
    ASSERT_TRUE(run.read) << "seed " << run.seed;
    for (const std::string& b : run.seen.answers) {
      if (run.seen.dx_call) {
        // Exactly one of the two stations must be a US one; two foreign stations fail just as two
        // US ones do.
        EXPECT_NE(IsUsCall(b), IsUsCall(run.seen.caller)) << run.seen.caller << " and " << b;
        ++dx_answers;
      } else {
        same_side_answers += IsUsCall(b) == IsUsCall(run.seen.caller);
      }
    }
  }
  EXPECT_GT(dx_answers, 20);
  // Without the DX call any pairing occurs.
  EXPECT_GT(same_side_answers, 20);
}

TEST(StandardQso, TheCallersSecondOverWithEveryOptionRunsItsPiecesTogether) {
  int full = 0;
  for (const StandardRun& run : StandardRuns()) {
    ASSERT_TRUE(run.read) << "seed " << run.seed;
    for (const std::string& over : run.seen.second_overs) {
      // Only overs with all three options are looked at; the count at the end makes sure there
      // were some.
      if (over.find("ON YOUR RIG,") == std::string::npos || over.find("FEET") == std::string::npos ||
          over.find("WX HR IS") == std::string::npos) {
        continue;
      }
      ++full;
      static const std::regex example(
          "BK FB ON YOUR RIG,RIG HR IS [A-Z ]+,ANT IS [A-Z ]+ UP [2-8]0 FEET WX HR IS [A-Z]+ AND "
          "[A-Z ]+\\. SO HW\\? BK ");
      EXPECT_TRUE(std::regex_match(over, example)) << over;
      // The pattern accepts other words for rig and antenna, so this checks the recorded ones, and
      // that each piece follows the comma without a space.
      EXPECT_NE(over.find("ON YOUR RIG,RIG HR IS " + run.seen.rig + ",ANT IS " + run.seen.antenna +
                          " UP "),
                std::string::npos)
          << over;
    }
  }
  EXPECT_GT(full, 0);
}

TEST(TuneUpCarrier, CarriersAreLongTonesAtTheKeyersPitchThenVeesAQsoOrQuiet) {
  int quiet = 0;
  int with_vees = 0;
  int into_qso = 0;
  for (std::int64_t seed = 1; seed <= kSeeds; ++seed) {
    TestRig rig;
    rig.app.settings.Pitch = 812;  // the last station heard, or the user's own
    const Played played = Play(rig, seed, [](App& app) {
      // Needed again although it was set above: Play puts Pitch to 700 just before it calls this,
      // and the test would then not tell the keyer's pitch from the user's.
      app.settings.Pitch = 812;
      TuneUpCarrier(app, kUsersPitch);
    });
    // The full log with its silences, unlike played.sounding, because the entries after each
    // carrier are checked too.
    const auto& tones = rig.vm.tones();
    ASSERT_FALSE(tones.empty());
    ASSERT_GE(tones.front().duration, 20) << "a carrier comes first, seed " << seed;
    for (std::size_t i = 0; i < tones.size(); ++i) {
      // Sounding tones of 20 ticks or more count as carriers; shorter ones belong to the Morse
      // that follows.
      if (tones[i].IsSilence() || tones[i].duration < 20) continue;
      EXPECT_LE(tones[i].duration, 99);
      EXPECT_EQ(tones[i].frequency, 812);
      // Stops the test before the next line reads two entries past the end.
      ASSERT_LT(i + 2, tones.size());
      EXPECT_EQ(testing::Timeline({tones[i + 1], tones[i + 2]}), "-x10 -x1") << "seed " << seed;
    }
    // Also matches nothing at all, so the search succeeds for any text and the length tells
    // whether vees were sent: "V V V " gives 6, none gives 0. What remains must be empty or a
    // whole standard conversation.
    static const std::regex vees("^(?:V )*");
    std::smatch m;
    std::regex_search(played.text, m, vees);
    with_vees += m.length(0) > 0;
    const std::string rest = played.text.substr(static_cast<std::size_t>(m.length(0)));
    if (rest.empty()) {
      ++quiet;
      continue;
    }
    StandardSeen seen;
    ASSERT_TRUE(testing::ReadStandard(rest, rig.app, seen)) << "seed " << seed;
    ++into_qso;
  }
  EXPECT_GT(quiet, 0);
  EXPECT_GT(with_vees, 0);
  EXPECT_GT(into_qso, kSeeds / 2);
}

TEST(Conversations, TheNeedleShowsAStationWheneverMorseSounds) {
  for (std::int64_t seed = 1; seed <= 3; ++seed) {
    for (int kind = 0; kind < 3; ++kind) {
      TestRig rig;
      rig.vm.SnapshotScreensAtTones(true);
      Play(rig, seed, [kind](App& app) {
        if (kind == 0) ContestQso(app);
        if (kind == 1) StandardQso(app, kUsersPitch);
        if (kind == 2) TuneUpCarrier(app, kUsersPitch);
      });
      const auto& tones = rig.vm.tones();
      // The screens run parallel to the tones, silences included, so a silent entry is skipped but
      // keeps its index.
      for (std::size_t i = 0; i < tones.size(); ++i) {
        if (tones[i].IsSilence()) continue;
        const std::string needle = testing::TextAt(rig.vm.tone_screens()[i], 7, 64, 3);
        // The field is three columns wide, and the needle leans left, stands or leans right. Three
        // blanks would mean that Morse sounded without a station on the meter.
        ASSERT_TRUE(needle == "\\  " || needle == " │ " || needle == "  /")
            << "needle \"" << needle << "\" at tone " << i << ", seed " << seed << ", kind " << kind;
      }
    }
  }
}

TEST(Conversations, CountDelaysWaitTwoHundredMicrosecondsAStepAndReadNoKeys) {
  TestRig rig;
  // Queued before the delay, so that any key read would show up as a poll or a missing key.
  rig.vm.PressF(1);
  CountDelay(rig.app, 5000);
  // 5000 steps of 200 microseconds make 1,000,000. The delay of 0 further down must add nothing to
  // this total.
  EXPECT_EQ(rig.vm.delayed_microseconds(), 1000000u);
  EXPECT_EQ(rig.vm.polls(), 0);
  EXPECT_TRUE(rig.vm.KeysLeft());
  CountDelay(rig.app, 0);
  EXPECT_EQ(rig.vm.delayed_microseconds(), 1000000u);
}

}  // namespace
}  // namespace veka
