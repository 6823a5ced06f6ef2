#pragma once
// Consumables held in first person (food, drink, medicine, fuel): using one creates its
// effect object, `Item`. Data only so far; using comes with the hand items.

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
};

}  // namespace corvel
