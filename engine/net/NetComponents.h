#pragma once
// Registers the component types of the multiplayer layer for scenes and templates.

namespace corvel {
class ComponentRegistry;
}

namespace corvel::net {

void RegisterNetComponents(ComponentRegistry& registry);

}  // namespace corvel::net
