#pragma once
// The persistent audio service: the background music on its own object's audio source, the
// one-shot interface sounds ("Sounds/Button", "Sounds/Win", "Sounds/Lost") and the two volumes,
// which live in the preference store and are read again on every access.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class AudioSource;

class BKMusic : public Component {
public:
  static constexpr const char* kMusicKey = "GameMusicValue";
  static constexpr const char* kSoundKey = "GameSoundValue";
  // An interface sound is cut off after this long, on real time.
  static constexpr float kInterfaceSoundSeconds = 1.0f;

  Ref<AudioSource> bkSource;
  float musicValue = 1;  // last music volume read or written
  float soundValue = 1;  // last sound-effect volume read or written

  // The service of the current world: the one that woke last; null before.
  static BKMusic* Instance();

  void Fields(FieldVisitor& v) override;
  void Awake() override;

  // Volumes 0…1 as the settings sliders give them; absent keys read 1. Every write is durable
  // when it returns. Without a preference store the last value is kept in memory.
  float MusicValue();
  void SetMusicValue(float value);
  float SoundValue();
  void SetSoundValue(float value);

  // The playing music follows at once.
  void ChangeMusicValue(float value);
  // Sounds that are already playing keep their volume.
  void ChangeSoundValue(float value);
  // Plays one interface sound at the stored sound volume, from an object of its own.
  void PlayerSound(const std::string& resourcePath);

  void Play();
  // Mutes the music while isOpen is false.
  void SetIsOpen(bool isOpen);
};

}  // namespace corvel
