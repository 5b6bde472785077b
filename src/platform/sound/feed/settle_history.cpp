/*
 * Remembers the latest delays in a ring and forecasts their largest once it is full.
 */
#include "platform/sound/feed/settle_history.h"

#include <algorithm>

namespace veka {

void SettleHistory::Add(Duration later) {
  latest_[next_] = later;
  next_ = (next_ + 1) % kRemembered;
  count_ = std::min(count_ + 1, kRemembered);
}

std::optional<SettleHistory::Duration> SettleHistory::Expected() const {
  if (count_ < kRemembered) return std::nullopt;
  const auto [least, most] = std::minmax_element(latest_.begin(), latest_.end());
  // Delays from 0.2 to 1.6 ms agree and give 1.6 ms; from 0 to 1.6 ms, nothing.
  if (*most - *least > kAgreeWithin) return std::nullopt;
  return *most;
}

}  // namespace veka
