#pragma once
// Deterministic random numbers whose sequence depends only on the seed: the same on every
// platform, compiler and build, so every peer draws the same numbers for the same seed. Only
// fixed-width integer arithmetic decides the sequence; never swap in <random> engines or
// distributions, whose outputs differ between standard libraries.
//
// Algorithm (changing any of it changes every shared sequence):
//   seeding   mix = SplitMix64(uint64(uint32(seed)))  -- the int's 32-bit pattern, zero-extended
//             state = 0; step; state += mix; step       -- as pcg32_srandom_r in the PCG reference
//   step      state = state * 6364136223846793005 + 1442695040888963407   (mod 2^64)
//   output    PCG32 XSH-RR of the state before the step:
//             uint32(((old >> 18) ^ old) >> 27) rotated right by (old >> 59)
//   Next(min, max)  min + int((uint64(NextUInt()) * uint64(max - min)) >> 32), no floating point
//   NextFloat()     (NextUInt() >> 8) * 2^-24

#include <cstdint>

namespace corvel {

class SeededRandom {
public:
  explicit SeededRandom(int seed);

  // A generator seeded exactly as the PCG reference's pcg32_srandom_r(initState, stream). The int
  // constructor equals FromPcgSeed(SplitMix64(uint32(seed)), kDefaultStream).
  static SeededRandom FromPcgSeed(uint64_t initState, uint64_t stream);
  static constexpr uint64_t kDefaultStream = 1442695040888963407ull >> 1;

  // One SplitMix64 output for state x (the state is advanced once, then mixed).
  static uint64_t SplitMix64(uint64_t x);

  uint32_t NextUInt();
  // Half-open [min, max); min when the range is empty or inverted. Any int range works,
  // including [INT_MIN, INT_MAX).
  int Next(int min, int max);
  // [0, INT_MAX).
  int Next();
  // [0, 1) in steps of 2^-24.
  float NextFloat();
  // min + (max - min) * NextFloat().
  float Range(float min, float max);

private:
  SeededRandom() = default;
  void Seed(uint64_t initState, uint64_t stream);
  void Step();

  uint64_t state_ = 0;
  uint64_t increment_ = 0;
};

}  // namespace corvel
