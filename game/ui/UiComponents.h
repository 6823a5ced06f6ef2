#pragma once
// Registers the component types of the interface subsystem for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace corvel
