#pragma once

namespace corvel {

class ComponentRegistry;

// The item classes that scenes and templates name.
void RegisterItemComponents(ComponentRegistry& registry);

}  // namespace corvel
