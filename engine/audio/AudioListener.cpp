/*
 * Keeps a list of enabled listeners for each world and picks the newest usable one as its ears.
 * Enabling appends and disabling removes, so switching the newest off gives hearing back to the
 * one enabled before it. Pause and volume are held by the AudioSystem, not by a listener, and act
 * on the current world.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {
namespace {

struct Listeners {
  std::vector<Ref<AudioListener>> enabled;  // in the order they were enabled
};

}  // namespace

void AudioListener::OnEnable() {
  auto& list = world().Service<Listeners>().enabled;
  // Drops dead references and this listener's own entry, so enabling it again moves it to the end
  // instead of listing it twice.
  std::erase_if(list, [this](const Ref<AudioListener>& l) { return !l || l.Get() == this; });
  if (!list.empty())
    LogWarning(Str("There are ", list.size() + 1, " audio listeners; the one on '", gameObject().Name(), "' is heard"));
  list.push_back(this);
}

void AudioListener::OnDisable() {
  std::erase_if(world().Service<Listeners>().enabled,
                [this](const Ref<AudioListener>& l) { return !l || l.Get() == this; });
}

AudioListener* AudioListener::Active(World& world) {
  auto& list = world.Service<Listeners>().enabled;
  // From the newest back; dead or inactive entries are passed over.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it && (*it)->IsActiveAndEnabled()) return it->Get();
  return nullptr;
}

void AudioListener::SetPause(bool paused) { AudioSystem::SetPaused(CurrentWorld(), paused); }
bool AudioListener::Pause() { return AudioSystem::Paused(CurrentWorld()); }
void AudioListener::SetVolume(float volume) {
  AudioSystem::SetMasterVolume(CurrentWorld(), std::clamp(volume, 0.0f, 1.0f));
}
float AudioListener::Volume() { return AudioSystem::MasterVolume(CurrentWorld()); }

}  // namespace corvel
