/*
 * Adds the module's one component type, Animator, to the registry it is given.
 */
#include "engine/anim/AnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace corvel {

void RegisterAnimComponents(ComponentRegistry& registry) { registry.Register<Animator>(); }

}  // namespace corvel
