#pragma once

namespace corvel {

class ComponentRegistry;

// The persistence classes that scenes and templates name.
void RegisterPersistenceComponents(ComponentRegistry& registry);

}  // namespace corvel
