#pragma once
// An effect object's sound: when it starts it plays one of its clips, picked at random, over
// whatever its audio source plays.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class AudioSource;

class RandomSoundFX : public Component {
public:
  std::vector<AudioClip> Sounds;
  Ref<AudioSource> audioSource;

  void Fields(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace corvel
