#pragma once
// Footsteps by distance walked: one clip every Delay metres on the ground, none in the air.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class AudioSource;
class CharacterSystem;

class CharacterFootStep : public Component {
public:
  Ref<AudioSource> audios;
  Ref<CharacterSystem> character;
  // Metres walked since the last step.
  float delay = 0;
  std::vector<AudioClip> FoodSteps;
  // Metres between two steps.
  float Delay = 3;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
};

}  // namespace corvel
