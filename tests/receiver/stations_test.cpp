/*
 * Checks the random make-up of stations and how they are put on the air. Call signs and stations
 * are drawn many times from one rig, and the collected values are compared with the full set
 * allowed, which catches both a forbidden value and one that does not turn up. Place names and the
 * US test depend on prefix index and call digit, so StationWith fills in just those two. The last
 * tests load a station's sound into the settings and look at the tones, the pitch and the needle.
 */
#include "receiver/stations.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "core/keyer.h"
#include "receiver_test_support.h"
#include "support/screen_text.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::HasTextAt;
using testing::TestRig;

TEST(CallSigns, AreAPrefixADigitAndTwoOrThreeLettersFourToSixLong) {
  TestRig rig;
  // The group keeps the added parentheses around the whole pattern, and regex_match then demands
  // that the entire call fits, with nothing before or after it.
  const std::regex shape(std::string("(") + testing::kCallSignPattern + ")");
  std::set<std::string> prefixes;
  std::set<std::size_t> lengths;
  int us = 0;
  constexpr int kCalls = 4000;
  for (int i = 0; i < kCalls; ++i) {
    const CallSign call = MakeCallSign(rig.app);
    ASSERT_TRUE(std::regex_match(call.text, shape)) << call.text;
    ASSERT_GE(call.text.size(), 4u) << call.text;
    ASSERT_LE(call.text.size(), 6u) << call.text;
    const std::string& prefix = rig.app.tables.CallSignPrefixes[call.prefix_index];
    ASSERT_EQ(call.text.substr(0, prefix.size()), prefix);
    ASSERT_EQ(call.text[prefix.size()], '0' + call.call_digit);
    // Four characters are possible only with a one-letter prefix: 1 + 1 digit + 2 letters. The
    // longest call is 2 + 1 + 3 = 6.
    if (call.text.size() == 4) {
      EXPECT_TRUE(prefix.size() == 1) << call.text;
      EXPECT_NE(std::string("WNKGIF").find(prefix), std::string::npos) << call.text;
    }
    prefixes.insert(prefix);
    lengths.insert(call.text.size());
    us += call.prefix_index <= 7;
  }
  EXPECT_EQ(prefixes.size(), 20u);
  EXPECT_EQ(lengths, (std::set<std::size_t>{4, 5, 6}));
  // 7 in 20 are US calls.
  EXPECT_NEAR(static_cast<double>(us) / kCalls, 0.35, 0.03);
}

Station StationWith(int prefix_index, int call_digit) {
  Station s;
  s.prefix_index = prefix_index;
  s.call_digit = call_digit;
  return s;
}

TEST(Qth, IsThePlaceOfTheCallAreaOrTheCountryOfThePrefix) {
  TestRig rig;
  struct Case {
    int prefix_index;
    int call_digit;
    int column;
    const char* qth;
  };
  // Prefix indexes 1 to 7 take the place from the call digit's group and the column, counted from
  // 1. Higher indexes give the country, and there the digit and column make no difference.
  const Case cases[] = {
      {4, 1, 1, "CAPE ELIZABETH, MAINE"},  // W1
      {1, 3, 2, "ERIE, PA"},               // WA3
      {7, 9, 3, "BELOIT, WISCONSIN"},      // K9
      {5, 0, 1, "SULLIVAN, MO"},           // N0: call area 0 is the last group
      {6, 0, 2, "SIOUX CITY, IOWA"},
      {2, 0, 3, "CHAPMAN, KANSAS"},
      {8, 3, 1, "CANADA"},                 // VE
      {9, 5, 2, "SOUTH AMERICA"},          // HK
      {20, 1, 3, "MEXICO"},                // XE
      {16, 0, 1, "JAPAN"},                 // JA, whatever the digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QthText(rig.app, StationWith(c.prefix_index, c.call_digit), c.column), c.qth)
        << "prefix " << c.prefix_index << " digit " << c.call_digit;
  }
  // Two stations of the same call area and column are in the same place.
  EXPECT_EQ(QthText(rig.app, StationWith(1, 6), 2), QthText(rig.app, StationWith(7, 6), 2));
}

TEST(Stations, UsStationsHaveTheFirstSevenPrefixesAndDxStationsTheOthers) {
  for (int p = 1; p <= 20; ++p) EXPECT_EQ(IsUsStation(StationWith(p, 1)), p <= 7) << p;
}

TEST(Stations, PitchesAroundAThousandNeverHitItAndStayWithinTheWidth) {
  for (int width : {50, 75}) {
    TestRig rig;
    std::set<int> offsets;
    bool below = false;
    bool above = false;
    // Up to 75 distances must each turn up, so an even draw gives a distance about 80 hits in 6000
    // tries and a missing one points to the drawing rule, not to bad luck.
    for (int i = 0; i < 6000; ++i) {
      const Station s = NewStation(rig.app, PitchRule::Around1000(width));
      const int offset = static_cast<int>(s.pitch) - 1000;
      ASSERT_NE(offset, 0);
      ASSERT_LE(std::abs(offset), width);
      offsets.insert(std::abs(offset));
      below |= offset < 0;
      above |= offset > 0;
    }
    EXPECT_EQ(static_cast<int>(offsets.size()), width) << "every distance 1.." << width << " occurs";
    EXPECT_TRUE(below && above);
  }
}

TEST(Stations, TimingIsDitOneDahThreeWithGapsAndNeedleDrawnPerStation) {
  TestRig rig;
  // Sets drop repeats, so the comparisons after the loop require each permitted value to occur and
  // no other.
  std::set<double> spaces;
  std::set<double> pauses;
  std::set<int> needles;
  for (int i = 0; i < 500; ++i) {
    const Station s = NewStation(rig.app, PitchRule::Fixed(640));
    EXPECT_EQ(s.pitch, 640);
    EXPECT_EQ(s.dit_length, 1);
    EXPECT_EQ(s.dah_length, 3);
    spaces.insert(s.space_length);
    pauses.insert(s.pause_length);
    needles.insert(s.needle);
  }
  EXPECT_EQ(spaces, (std::set<double>{1, 2}));
  EXPECT_EQ(pauses, (std::set<double>{1, 2, 3}));
  EXPECT_EQ(needles, (std::set<int>{1, 2, 3}));
}

TEST(Stations, AnActivatedStationIsHeardWithItsOwnSoundWhateverTheUserSet) {
  TestRig rig;
  Settings& s = rig.app.settings;
  // Each user value differs from the station's, so one that leaked through would change the
  // timeline below.
  s.Pitch = 600;
  s.DitLength = 4;
  s.DahLength = 12;
  s.SpaceLength = 5;
  s.PauseLength = 9;
  Station station;
  station.pitch = 1042;
  station.space_length = 2;
  station.pause_length = 3;
  station.needle = 3;
  ActivateStation(rig.app, station);
  PlaySymbol(rig.app, 1);  // A
  // A is dit, dah: one tick of tone, the space of 2, three ticks of tone, the space of 2 again,
  // then the pause of 3 and one closing tick. The "-" entries are silences.
  EXPECT_EQ(testing::Timeline(rig.vm.tones()), "1042x1 -x2 1042x3 -x2 -x3 -x1");
  EXPECT_TRUE(HasTextAt(rig.screen(), 7, 64, "  /"));
}

TEST(Stations, KeyingAStationLeavesTheNeedleAlone) {
  TestRig rig;
  Station station;
  station.pitch = 977;
  station.needle = 1;
  KeyStation(rig.app, station);
  EXPECT_EQ(rig.app.settings.Pitch, 977);
  // Needle 1 would show as a left-leaning stroke. The cells are still blank because KeyStation,
  // unlike ActivateStation, draws nothing there.
  EXPECT_TRUE(HasTextAt(rig.screen(), 7, 64, "   "));
}

}  // namespace
}  // namespace veka
