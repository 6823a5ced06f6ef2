#pragma once
// A world's physics settings: gravity and which of the 32 layers collide with each other.
// Queries ignore this matrix; they take a layer mask.

#include <array>
#include <cstdint>

#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace corvel {

class PhysicsSettings {
public:
  static constexpr int kLayerCount = 32;
  static constexpr int kIgnoreRaycastLayer = 2;
  // Every layer but "Ignore Raycast".
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
  static constexpr uint32_t kAllLayers = ~0u;

  PhysicsSettings();

  Vector3 gravity{0, -9.81f, 0};
  // What UseGlobal means for queries.
  bool queriesHitTriggers = true;

  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  // The layers that `layer` collides with, as a mask.
  uint32_t CollisionMask(int layer) const;
  // Bumped on every change of the matrix, so the system knows to refilter.
  uint32_t Version() const { return version_; }

  bool HitsTriggers(QueryTriggerInteraction interaction) const;

private:
  std::array<uint32_t, kLayerCount> masks_;
  uint32_t version_ = 0;
};

}  // namespace corvel
