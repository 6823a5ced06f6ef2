#pragma once
// Registers the component types of the navigation module for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterNavComponents(ComponentRegistry& registry);

}  // namespace corvel
