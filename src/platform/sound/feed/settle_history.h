#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace veka {

// How much later than their first buffers said the stream's latest runs turned out to be heard,
// when each settled. A run starting now is heard as much later as they were, to within their
// spread: where they agree closely, a tone that starts a run can be let go when it is heard, by
// the largest of them, instead of a device period later, when its own run settles. Where they
// do not (a device whose wake-ups are coarse, a machine whose load holds the fill up), there is
// nothing to go by.
class SettleHistory {
 public:
  using Duration = std::chrono::nanoseconds;

  // So many settles are needed, and the latest so many count: a run is then later than all of
  // them about once in as many runs, and only by a little when they agree.
  static constexpr std::size_t kRemembered = 16;
  // Seen on a sound server's null sink: 0 to 1.23 ms, from where a run's start falls against the
  // server's own rendering.
  static constexpr Duration kAgreeWithin = std::chrono::microseconds(1500);

  void Add(Duration later);
  // The largest of the latest settles, if there are enough of them and they agree.
  std::optional<Duration> Expected() const;

 private:
  std::array<Duration, kRemembered> latest_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

}  // namespace veka
