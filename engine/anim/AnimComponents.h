#pragma once
// Registers the component types of the animation module for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace corvel
