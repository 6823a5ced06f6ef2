#pragma once
// Registers the component types of the language and audio-settings subsystem.

namespace corvel {

class ComponentRegistry;

void RegisterLocaleComponents(ComponentRegistry& registry);

}  // namespace corvel
