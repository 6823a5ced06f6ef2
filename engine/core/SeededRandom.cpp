/*
 * Advances a 64-bit linear congruential state and scrambles each old state into 32 bits. The other
 * draws are built on NextUInt, so the order of calls decides which number each caller gets.
 */
#include "engine/core/SeededRandom.h"

#include <climits>

namespace corvel {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
}

uint64_t SeededRandom::SplitMix64(uint64_t x) {
  uint64_t z = x + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

SeededRandom::SeededRandom(int seed) {
  Seed(SplitMix64(static_cast<uint64_t>(static_cast<uint32_t>(seed))), kDefaultStream);
}

SeededRandom SeededRandom::FromPcgSeed(uint64_t initState, uint64_t stream) {
  SeededRandom random;
  random.Seed(initState, stream);
  return random;
}

void SeededRandom::Seed(uint64_t initState, uint64_t stream) {
  state_ = 0;
  increment_ = (stream << 1) | 1u;
  Step();
  state_ += initState;
  Step();
}

void SeededRandom::Step() { state_ = state_ * kMultiplier + increment_; }

uint32_t SeededRandom::NextUInt() {
  uint64_t old = state_;
  Step();
  uint32_t xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  uint32_t rot = static_cast<uint32_t>(old >> 59);
  // The mask turns a left shift of 32, undefined when rot is 0, into 0.
  return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

int SeededRandom::Next(int min, int max) {
  // An empty range consumes no draw, so the sequence doesn't move.
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // Scales the draw into the span: for Next(0, 10), a draw of 2^31 gives offset 5.
  uint64_t offset = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

int SeededRandom::Next() { return Next(0, INT_MAX); }

// 24 bits fit a float exactly, so the result never rounds up to 1.
float SeededRandom::NextFloat() { return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f); }

float SeededRandom::Range(float min, float max) { return min + (max - min) * NextFloat(); }

}  // namespace corvel
