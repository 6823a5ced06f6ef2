#pragma once
// Registers the component types of the characters subsystem for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterCharacterComponents(ComponentRegistry& registry);

}  // namespace corvel
