/*
 * Ties two volumes to the preference store and plays music and interface sounds with them. Each
 * getter refreshes its cached field from the store, and each setter writes both. Awake registers
 * the service in its world and applies the stored volumes, so it has to run before Instance can
 * find it.
 */
#include "game/locale/BKMusic.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"

namespace corvel {
namespace {

// A type private to this file, so the world's service lookup by type cannot clash with another
// slot.
struct InstanceSlot {
  Ref<BKMusic> value;
};

}  // namespace

BKMusic* BKMusic::Instance() { return CurrentWorld().Service<InstanceSlot>().value.Get(); }

void BKMusic::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("bkSource", bkSource);
  v("musicValue", musicValue);
  v("soundValue", soundValue);
}

void BKMusic::Awake() {
  world().Service<InstanceSlot>().value = this;
  bkSource = GetComponent<AudioSource>();
  // Needs bkSource, so it follows the lookup. It also writes the value back, which stores the
  // default of 1 when the key was absent.
  ChangeMusicValue(MusicValue());
  SetSoundValue(SoundValue());
  world().DontDestroyOnLoad(&gameObject());
}

float BKMusic::MusicValue() {
  if (PreferenceStore* prefs = world().Preferences()) musicValue = prefs->GetFloat(kMusicKey, 1.0f);
  return musicValue;
}

void BKMusic::SetMusicValue(float value) {
  musicValue = value;
  if (PreferenceStore* prefs = world().Preferences()) prefs->SetFloat(kMusicKey, value);
}

float BKMusic::SoundValue() {
  if (PreferenceStore* prefs = world().Preferences()) soundValue = prefs->GetFloat(kSoundKey, 1.0f);
  return soundValue;
}

void BKMusic::SetSoundValue(float value) {
  soundValue = value;
  if (PreferenceStore* prefs = world().Preferences()) prefs->SetFloat(kSoundKey, value);
}

void BKMusic::ChangeMusicValue(float value) {
  // The source is changed directly, as SetMusicValue touches only the field and the store.
  if (bkSource) bkSource->SetVolume(value);
  SetMusicValue(value);
}

void BKMusic::ChangeSoundValue(float value) { SetSoundValue(value); }

void BKMusic::PlayerSound(const std::string& resourcePath) {
  GameObject* go = world().CreateGameObject("UI sound");
  auto* source = go->AddComponent<AudioSource>();
  source->clip = resourcePath;
  // Read at the moment of playing, so a new volume applies from the next sound on.
  source->volume = SoundValue();
  source->Play();
  source->DestroyAfterRealSeconds(kInterfaceSoundSeconds);
}

void BKMusic::Play() {
  if (bkSource) bkSource->Play();
}

void BKMusic::SetIsOpen(bool isOpen) {
  // Uses the mute flag, so the volume and the stored preference stay as they are.
  if (bkSource) bkSource->mute = !isOpen;
}

}  // namespace corvel
