#pragma once
// One shot or strike as every peer replays it: where it starts, where it points, how many rays
// and how they spread, and what a hit does. Shots travel as these parameters rather than as
// their result, so that every peer traces the same rays and shows the same impacts while only
// the server applies the damage.

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace corvel {

struct ShotParameters {
  Vector3 origin;
  Vector3 direction;
  uint8_t num = 1;     // rays
  uint8_t spread = 0;  // thousandths of the direction's length, per axis
  uint8_t seed = 0;    // 0: no spread at all
  uint8_t damage = 0;
  float distance = 0;     // range of each ray
  uint8_t penetrate = 1;  // most objects one ray hits
  int id = -1;            // the attacker's NetID
  uint8_t team = 0;

  // The direction of each ray, drawn from a SeededRandom seeded with `seed`: for every ray three
  // successive Next(-s, s) (s = spread, or 0 when seed is 0) offset it by a thousandth each, so
  // every peer draws the same pattern for the same seed.
  std::vector<Vector3> RayDirections() const;
};

// A strike that hits what lies in a sphere around its origin and in front of it (animals' bites).
struct OverlapParameters {
  Vector3 origin;
  Vector3 direction;
  uint8_t damage = 0;
  float distance = 0;  // the sphere's radius
  float dot = 0;       // least cosine between the direction and the way to the target
  int id = -1;
  uint8_t team = 0;
};

}  // namespace corvel
