#pragma once
// A thrown or loose object that sounds when it knocks against something.

#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class AudioSource;
struct Collision;

class BoundFX : public Component {
public:
  Ref<AudioSource> Audiosource;
  std::vector<AudioClip> Sounds;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  void Start() override;

  void OnCollisionEnter(const Collision& collision);
};

}  // namespace corvel
