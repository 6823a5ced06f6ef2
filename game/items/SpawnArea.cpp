/*
 * Holds the placement and chance rules that ObjectsSpawner and TreasureBox share. The functions
 * keep no state: randomness comes from the caller's generator, and ground is sought through the
 * world's physics.
 */
#include "game/items/SpawnArea.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/core/Corvel.h"
#include "game/items/ItemManager.h"

namespace corvel::spawn_area {

Vector3 RandomPoint(const Transform& area, Random& random) {
  const Vector3 scale = area.LocalScale();
  // The cast drops the fraction: a scale of 5 gives 2, so offsets run from -2 to 1.
  const int halfX = static_cast<int>(scale.x / 2);
  const int halfZ = static_cast<int>(scale.z / 2);
  const int dx = random.Range(-halfX, halfX);
  const int dz = random.Range(-halfZ, halfZ);
  return area.Position() + Vector3(static_cast<float>(dx), 0, static_cast<float>(dz));
}

Vector3 GroundBelow(World& world, const Vector3& point, const Vector3& offset) {
  // Asking Physics would make a physics world where there is none.
  PhysicsSystem* physics = world.GetSystem<PhysicsSystem>();
  if (!physics) return point;
  // Pickups are triggers: loot lands on the ground, not on the trigger box of an item below.
  RaycastHit hit;
  // The ray starts at the point itself, so ground above it is not found.
  if (physics->Raycast(point, Vector3::Down(), hit, kGroundSearch, PhysicsSettings::kDefaultRaycastLayers,
                      QueryTriggerInteraction::Ignore))
    return hit.point + offset;
  return point;
}

size_t Choose(Random& random, size_t count) {
  // The upper bound is exclusive. ObjectsSpawner and TreasureBox test for an empty list before
  // they index with the result.
  return static_cast<size_t>(random.Range(0, static_cast<int>(count)));
}

const ItemData* RegisteredItem(const ItemData* item) {
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  const ItemData* definition = registry ? registry->CloneItemData(item) : nullptr;
  return definition ? definition : item;
}

// At 0.25 the threshold is 74.25, so rolls 75 to 99 succeed, 25 of the 100 possible.
bool RollDrops(float dropRate, int roll) { return (1 - dropRate) * 99 <= static_cast<float>(roll); }

}  // namespace corvel::spawn_area
