/*
 * Checks the word tables behind the conversations by their sizes and by the place text that
 * QthText builds from them. The country and place tests fill in a Station by hand, with a prefix
 * index and, for a US station, a call digit, and compare the returned text. Both depend on the
 * order of the tables, so moving an entry shifts the answers.
 */
#include "receiver/word_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "receiver/stations.h"
#include "support/test_rig.h"

namespace veka {
namespace {

using testing::TestRig;

TEST(WordLists, HoldAsManyWordsAsTheConversationsDrawFrom) {
  TestRig rig;
  const Tables& t = rig.app.tables;
  EXPECT_EQ(t.OperatorNames.size(), 10);
  EXPECT_EQ(t.RigNames.size(), 6);
  EXPECT_EQ(t.AntennaNames.size(), 6);
  EXPECT_EQ(t.TemperatureWords.size(), 5);
  EXPECT_EQ(t.SkyWords.size(), 5);
  // Ten call digits with three places each make 30.
  EXPECT_EQ(t.UsLocations.size(), 30);
  EXPECT_EQ(t.DxCountries.size(), 13);
  EXPECT_EQ(t.CallSignPrefixes.size(), 20);
}

TEST(WordLists, EveryDxPrefixNamesItsOwnCountry) {
  TestRig rig;
  const std::pair<const char*, const char*> pairs[] = {
      {"VE", "CANADA"}, {"HK", "SOUTH AMERICA"}, {"G", "ENGLAND"},  {"CO", "CUBA"},
      {"I", "ITALY"},   {"EA", "SPAIN"},         {"DL", "GERMANY"}, {"SP", "POLAND"},
      {"JA", "JAPAN"},  {"F", "FRANCE"},         {"YU", "YUGOSLAVIA"}, {"OZ", "DENMARK"},
      {"XE", "MEXICO"},
  };
  // The thirteen pairs cover prefix indexes 8 to 20, the end of the 20-entry table.
  int prefix_index = 8;
  for (const auto& [prefix, country] : pairs) {
    // Stops at the first mismatch, since a shifted prefix would make the country comparisons after
    // it meaningless.
    ASSERT_EQ(rig.app.tables.CallSignPrefixes[prefix_index], prefix);
    Station station;
    station.prefix_index = prefix_index;
    EXPECT_EQ(QthText(rig.app, station, 1), country);
    ++prefix_index;
  }
}

TEST(WordLists, EachUsCallAreaHasThreePlacesInItsOwnState) {
  TestRig rig;
  // One place of every group, by call digit, checked against where that call area is.
  const std::pair<int, const char*> places[] = {
      {1, "ENFIELD, CONN"},     {2, "SYRACUSE, NY"},          {3, "ERIE, PA"},
      {4, "KNOXVILLE, TENN"},   {5, "AZLE, TX"},         {6, "RIVERSIDE, CALIFORNIA"},
      {7, "SPRAGUE, WA"},  {8, "KEYSER, WVA"},           {9, "AURORA, ILL"},
      {0, "SIOUX CITY, IOWA"},
  };
  for (const auto& [digit, place] : places) {
    Station station;
    station.prefix_index = 4;  // W
    station.call_digit = digit;
    EXPECT_EQ(QthText(rig.app, station, 2), place) << "call area " << digit;
  }
}

}  // namespace
}  // namespace veka
