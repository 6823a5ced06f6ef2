#pragma once
// Every component class of the engine's modules, by name, for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace corvel
