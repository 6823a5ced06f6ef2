/*
 * Keeps one 32-bit mask per layer, where a set bit means the two layers collide, and resolves
 * whether a query sees triggers.
 */
#include "engine/physics/PhysicsSettings.h"

namespace corvel {

PhysicsSettings::PhysicsSettings() { masks_.fill(kAllLayers); }

void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  // Kept symmetric: Bullet filters a pair both ways.
  if (ignore) {
    // Ignoring 3 and 5 clears bit 5 of masks_[3] and bit 3 of masks_[5].
    masks_[a] &= ~(1u << b);
    masks_[b] &= ~(1u << a);
  } else {
    masks_[a] |= 1u << b;
    masks_[b] |= 1u << a;
  }
  // Bumped even if the bits were already so, which costs a full rebuild at the next sync.
  ++version_;
}

bool PhysicsSettings::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (masks_[a] & (1u << b)) == 0;
}

uint32_t PhysicsSettings::CollisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? masks_[layer] : kAllLayers;
}

bool PhysicsSettings::HitsTriggers(QueryTriggerInteraction interaction) const {
  if (interaction == QueryTriggerInteraction::UseGlobal) return queriesHitTriggers;
  return interaction == QueryTriggerInteraction::Collide;
}

}  // namespace corvel
