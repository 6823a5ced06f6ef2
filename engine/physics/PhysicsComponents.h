#pragma once
// Registers the component types of the physics module for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace corvel
