#include "core/random.h"

namespace veka {

void Random::Reseed(std::int64_t seed) {
  state_ = static_cast<std::uint64_t>(seed) ^ 0x5DEECE66Dull;
}

double Random::Next() {
  // splitmix64: tiny, fast and well distributed in every bit.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

int Random::Draw(int n) { return static_cast<int>(Next() * n); }

}  // namespace veka
