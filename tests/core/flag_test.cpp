#include "core/flag.h"

#include <gtest/gtest.h>

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace veka {
namespace {

// A flag is never made from, nor compared with, a text: a misspelt "yes" must not compile.
static_assert(!std::is_constructible_v<LetterFlag, const char*>);
static_assert(!std::is_constructible_v<WordFlag, std::string>);
static_assert(!std::is_constructible_v<WordFlag, bool>);
static_assert(!std::equality_comparable_with<WordFlag, const char*>);
static_assert(!std::equality_comparable_with<LetterFlag, WordFlag>);

struct Shown {
  std::string_view text;
  std::string_view toggled;
  bool yes;
};

template <FlagWording kWording>
void ExpectShown(Flag<kWording> flag, const Shown& want) {
  SCOPED_TRACE(want.text);
  EXPECT_EQ(flag.Text(), want.text);
  EXPECT_EQ(flag.Toggled().Text(), want.toggled);
  EXPECT_EQ(flag.IsYes(), want.yes);
}

TEST(Flag, KnowsTheWordItsScreensShowAndTurnsOver) {
  ExpectShown(LetterFlag::Yes(), {"Y", "N", true});
  ExpectShown(LetterFlag::No(), {"N", "Y", false});
  ExpectShown(WordFlag::Yes(), {"Yes", "No", true});
  ExpectShown(WordFlag::No(), {"No", "Yes", false});
}

TEST(Flag, EndsABracketAsWideForEitherWord) {
  // "No) " is as wide as "Yes)", so that it covers it when printed over it.
  EXPECT_EQ(BracketEnd(WordFlag::Yes()), "Yes)");
  EXPECT_EQ(BracketEnd(WordFlag::No()), "No) ");
}

TEST(Flag, IsComparedByValueAndMadeFromATruth) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    EXPECT_EQ(WordFlag::Of(yes), yes ? WordFlag::Yes() : WordFlag::No());
    EXPECT_EQ(LetterFlag::Of(yes), yes ? LetterFlag::Yes() : LetterFlag::No());
    EXPECT_NE(WordFlag::Of(yes), WordFlag::Of(yes).Toggled());
    EXPECT_EQ(WordFlag::Of(yes).Toggled().Toggled(), WordFlag::Of(yes));
  }
  std::ostringstream out;
  out << LetterFlag::No() << '/' << WordFlag::Yes();
  EXPECT_EQ(out.str(), "N/Yes");
}

}  // namespace
}  // namespace veka
