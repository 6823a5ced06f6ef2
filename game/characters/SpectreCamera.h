#pragma once
// The spectator camera of a level: off while this device's character lives, on while it is
// dead, following whatever it was given to look at (normally the last dead body, its ragdoll
// root when it has one). The player manager switches it and hands it the living character's
// position; the characters' dead-body hook hands it the body.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace corvel {

class AudioListener;
class GameObject;

class SpectreCamera : public Component {
public:
  Vector3 LookAtPosition;
  // World offset of the camera from what it looks at; it does not turn with the view.
  Vector3 PositionOffset{0, 2, 3};
  Ref<GameObject> LookAtObject;
  // Once a ragdoll was followed the camera keeps to the ragdoll's last place, also after the
  // ragdoll froze and dropped its component.
  bool useragdoll = false;
  bool lookAtSomething = false;
  // The audio listener on this object, found at start: the spectator hears from where it looks.
  Ref<AudioListener> audioList;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Switches the camera (and the listener, when there is one) on or off.
  void Active(bool active);
  void LookingAt(const Vector3& position) { LookAtPosition = position; }
  void LookingAtObject(GameObject* obj) { LookAtObject = obj; }
};

}  // namespace corvel
