#include "game/characters/ShotParameters.h"

#include "engine/core/SeededRandom.h"

namespace corvel {

namespace {
constexpr float kSpreadUnit = 0.001f;
}

std::vector<Vector3> ShotParameters::RayDirections() const {
  SeededRandom random(seed);
  const int s = seed == 0 ? 0 : spread;
  std::vector<Vector3> rays;
  rays.reserve(num);
  for (int i = 0; i < num; ++i) {
    // Drawn in this order on every peer: a, then b, then c.
    const int a = random.Next(-s, s);
    const int b = random.Next(-s, s);
    const int c = random.Next(-s, s);
    rays.push_back(direction + Vector3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)) * kSpreadUnit);
  }
  return rays;
}

}  // namespace corvel
