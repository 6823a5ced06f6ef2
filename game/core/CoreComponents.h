#pragma once
// Registers the component types of the game core for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterCoreComponents(ComponentRegistry& registry);

}  // namespace corvel
