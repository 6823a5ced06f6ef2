#pragma once
// Consumables held in first person (food, drink, medicine, fuel): using one creates its
// effect object, `Item`, on the character, uses one up and hands back what was held before.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/items/FPSHandAction.h"

namespace corvel {

class GameObject;

class FPSItemUsing : public FPSHandAction {
public:
  Ref<GameObject> Item;
  // Used at once when taken into the hands.
  bool AutoUse = false;
  AudioClip SoundUse;

  void Fields(FieldVisitor& v) override;

  void Start() override;
  void Trigger() override;
  void OnAction() override;

  void Use();
};

}  // namespace corvel
