#pragma once

#include <cstdint>
#include <random>

namespace mxb {

// Pseudo-random numbers uniform on [0, 1) with 32-bit float values, from the
// standard library's Mersenne twister. A run seeds it from the clock
// (Desktop::ClockSeed); a test gives a fixed seed and gets the same numbers again.
// The top 24 bits of a draw make the float exactly, so 1 can never come out.
class UniformRandom {
 public:
  explicit UniformRandom(std::uint32_t seed) : engine_(seed) {}
  float Next() { return static_cast<float>(engine_() >> 8) * 0x1p-24f; }

 private:
  std::mt19937 engine_;
};

}  // namespace mxb
