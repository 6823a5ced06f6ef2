/*
 * Makes NavMeshAgent known to the registry as the navigation module's component type.
 */
#include "engine/nav/NavComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavMeshAgent.h"

namespace corvel {

void RegisterNavComponents(ComponentRegistry& registry) { registry.Register<NavMeshAgent>(); }

}  // namespace corvel
