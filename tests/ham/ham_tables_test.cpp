/*
 * Loads the amateur radio word lists and checks their sizes, some entries at known places and the
 * form of each entry. The form matters because the drills send these texts as code: a character
 * without a symbol could not be sent.
 */
#include "ham/ham_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/symbol_table.h"

namespace veka {
namespace {

TEST(HamTables, HoldTheTwentyPrefixesAndEightyTermsInTheirOrder) {
  Tables t;
  LoadHamTables(t);
  // The lists count from 1, so number 20 is the last prefix and number 80 the last term.
  ASSERT_EQ(t.CallSignPrefixes.size(), 20);
  EXPECT_EQ(t.CallSignPrefixes[1], "WA");
  EXPECT_EQ(t.CallSignPrefixes[7], "K");
  EXPECT_EQ(t.CallSignPrefixes[16], "JA");
  EXPECT_EQ(t.CallSignPrefixes[20], "XE");
  ASSERT_EQ(t.HamTerms.size(), 80);
  const std::pair<int, const char*> spots[] = {
      {1, "QSL"},           {11, "73"},           {16, "HOW COPY"},   {35, "10 MTR"},
      {41, "160 MTR"},      {45, "TECHNICIAN"},   {50, "A1"},         {58, "WAVELENGTH"},
      {71, "GROUND PLANE"}, {75, "POWER SUPPLY"}, {76, "DUMMY LOAD"}, {80, "QUAD"},
  };
  for (const auto& [number, term] : spots) EXPECT_EQ(t.HamTerms[number], term) << number;
}

TEST(HamTables, EveryTermIsCapitalsDigitsAndSingleBlanksThatCanAllBeSent) {
  Tables t;
  LoadHamTables(t);
  for (const std::string& term : t.HamTerms) {
    EXPECT_GE(term.size(), 2u) << term;
    // The longest terms, such as "GROUND PLANE", use all 12 characters.
    EXPECT_LE(term.size(), 12u) << term;
    EXPECT_EQ(term.find("  "), std::string::npos) << term;
    EXPECT_NE(term.front(), ' ') << term;
    EXPECT_NE(term.back(), ' ') << term;
    for (char c : term) {
      const bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
      EXPECT_TRUE(allowed) << term;
      // Index 0 means that no symbol has this name; the blank inside a term needs a symbol too.
      EXPECT_NE(SymbolIndexOfName(std::string_view(&c, 1)), 0) << term;
    }
  }
  for (const std::string& prefix : t.CallSignPrefixes) {
    for (char c : prefix) EXPECT_TRUE(c >= 'A' && c <= 'Z') << prefix;
  }
}

}  // namespace
}  // namespace veka
