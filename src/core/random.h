#pragma once

#include <cstdint>

namespace veka {

// A reproducible uniform sequence in [0, 1): the same seed always gives the same draws.
class Random {
 public:
  explicit Random(std::int64_t seed = 0) { Reseed(seed); }

  void Reseed(std::int64_t seed);
  double Next();
  // The whole part of Next() * n: 0..n-1, each equally likely.
  int Draw(int n);

 private:
  std::uint64_t state_ = 0;
};

}  // namespace veka
