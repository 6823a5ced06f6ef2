#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace corvel {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
  registry.Register<Collider>();
  registry.Register<Rigidbody>();
}

}  // namespace corvel
