#pragma once
// Grenades and other throwables held in first person: the fire button throws far (Force1), the
// aim button lobs (Force2); the server makes the thrown object and pushes it.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/items/FPSHandAction.h"

namespace corvel {

class GameObject;

class FPSItemThrow : public FPSHandAction {
public:
  Ref<GameObject> Item;
  float Force1 = 15;
  float Force2 = 5;
  AudioClip SoundThrow;
  // 0: thrown with the fire button, 1: with the aim button.
  int throwType = 0;

  void Fields(FieldVisitor& v) override;

  void Trigger() override;
  void Trigger2() override;
  void OnAction() override;

private:
  // The fire button (type 0) throws far, the aim button (type 1) lobs.
  void Press(bool& held, int type);
};

}  // namespace corvel
