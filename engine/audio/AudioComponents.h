#pragma once
// Registers the component types of the audio module for scenes and templates.

namespace corvel {

class ComponentRegistry;

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace corvel
