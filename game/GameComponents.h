#pragma once
// Every component class a game world can load: the engine's and each game subsystem's.

namespace corvel {

class ComponentRegistry;

void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace corvel
