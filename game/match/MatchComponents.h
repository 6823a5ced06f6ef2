#pragma once
// Registers the component types of the match subsystem for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterMatchComponents(ComponentRegistry& registry);

}  // namespace corvel
