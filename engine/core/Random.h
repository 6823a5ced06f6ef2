#pragma once
// The world's gameplay generator: particle spread, idle animations, AI hesitation. Each world
// owns one, seeded by the engine; it is not kept in step across peers, so anything the peers
// must agree on draws from a SeededRandom they share instead.

#include "engine/core/SeededRandom.h"

namespace corvel {

struct RandomVector2 {
  float x = 0.0f, y = 0.0f;
};

struct RandomVector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

class Random {
public:
  explicit Random(int seed);

  // Restarts the sequence as if newly constructed with seed.
  void Reseed(int seed);
  int Seed() const { return seed_; }

  // Half-open [min, max); min when max <= min.
  int Range(int min, int max);
  // Between min and max, either end included (max may come out through Value() reaching 1).
  float Range(float min, float max);
  // [0, 1], both ends included.
  float Value();
  // Uniform over the disc of radius 1.
  RandomVector2 InsideUnitCircle();
  // Uniform over the sphere of radius 1.
  RandomVector3 OnUnitSphere();
  // True with probability p: never for p <= 0, always for p >= 1.
  bool Chance(float p);

private:
  int seed_;
  SeededRandom generator_;
};

}  // namespace corvel
