#pragma once
// The ears of a world, usually on the camera. Sources are heard by distance and direction from
// the active listener; without one every source is heard unattenuated and centred (headless
// worlds and tests have none). The global pause and volume live here too, per world.

#include "engine/core/Component.h"

namespace corvel {

class World;

class AudioListener : public Component {
public:
  void OnEnable() override;
  void OnDisable() override;

  // The most recently enabled listener of the world that is still active and enabled; null when
  // there is none.
  static AudioListener* Active(World& world);

  // Pauses or resumes every sound of the current world (a pause menu); sounds started while
  // paused wait for the resume.
  static void SetPause(bool paused);
  static bool Pause();
  // Master volume of the current world, 0…1, applied on top of every source.
  static void SetVolume(float volume);
  static float Volume();
};

}  // namespace corvel
