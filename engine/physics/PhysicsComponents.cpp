/*
 * Registers the physics component types, from the base Collider to Rigidbody, with the registry it
 * is given.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TerrainCollider.h"

namespace corvel {

// The list is explicit: a new component type needs its own line here, and its header above, or
// this function will not register it.
void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<Collider>();
  registry.Register<BoxCollider>();
  registry.Register<SphereCollider>();
  registry.Register<CapsuleCollider>();
  registry.Register<MeshCollider>();
  registry.Register<TerrainCollider>();
  registry.Register<CharacterController>();
  registry.Register<Rigidbody>();
}

}  // namespace corvel
