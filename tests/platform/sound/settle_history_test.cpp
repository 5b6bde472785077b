/*
 * Checks when a history of settle times offers an expected value and when it withholds one. Each
 * row of a table is added, oldest first, to a history of its own, and then the answer's presence
 * and its value are compared in turn.
 */
#include "platform/sound/feed/settle_history.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace veka {
namespace {

using std::chrono::microseconds;
constexpr int kRemembered = static_cast<int>(SettleHistory::kRemembered);

std::vector<microseconds> Repeated(microseconds later, int times) { return std::vector<microseconds>(times, later); }

// The order counts: `second` holds the later settles.
std::vector<microseconds> Then(std::vector<microseconds> first, const std::vector<microseconds>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(SettleHistory, ExpectsTheLargestOfTheLatestSettlesOnlyWhenThereAreEnoughAndTheyAgree) {
  std::vector<microseconds> spread_by_a_millisecond;
  // Alternates 200 and 1200 us, so the row expects the larger, 1200.
  for (int i = 0; i < kRemembered; ++i) spread_by_a_millisecond.push_back(microseconds(200 + 1000 * (i % 2)));
  // The last row adds kRemembered + 1 settles: the 2500 in front falls out of the latest ones,
  // which leaves 700 as the largest.
  const struct {
    std::string name;
    std::vector<microseconds> settles;
    std::optional<microseconds> expected;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"one too few", Repeated(microseconds(500), kRemembered - 1), std::nullopt},
      {"enough, all alike", Repeated(microseconds(500), kRemembered), microseconds(500)},
      {"enough, a millisecond apart", spread_by_a_millisecond, microseconds(1200)},
      {"one 2 ms later among them", Then(Repeated(microseconds(500), kRemembered - 1), {microseconds(2500)}),
       std::nullopt},
      {"that one since outnumbered by as many alike",
       Then(Then({microseconds(2500)}, Repeated(microseconds(500), kRemembered - 1)), {microseconds(700)}),
       microseconds(700)},
  };
  for (const auto& c : cases) {
    SettleHistory history;
    for (const microseconds later : c.settles) history.Add(later);
    const std::optional<SettleHistory::Duration> expected = history.Expected();
    EXPECT_EQ(expected.has_value(), c.expected.has_value()) << c.name;
    // Reading an empty optional is undefined; a mismatch in presence is already reported above.
    if (expected && c.expected) {
      // Converted to the history's own unit, so that the bare counts compare.
      EXPECT_EQ(expected->count(), SettleHistory::Duration(*c.expected).count()) << c.name;
    }
  }
}

}  // namespace
}  // namespace veka
