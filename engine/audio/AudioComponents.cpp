/*
 * Hands the registry the module's component types; one missing from this list is not registered by
 * it.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace corvel {

void RegisterAudioComponents(ComponentRegistry& registry) {
  registry.Register<AudioSource>();
  registry.Register<AudioListener>();
}

}  // namespace corvel
