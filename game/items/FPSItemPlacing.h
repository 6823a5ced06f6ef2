#pragma once
// Placeable objects held in first person: the placed template, its preview and the rules
// for the surfaces it goes on. Data only so far; placing comes with the hand items.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/items/FPSHandAction.h"

namespace corvel {

class GameObject;

class FPSItemPlacing : public FPSHandAction {
public:
  Ref<GameObject> Item;
  Ref<GameObject> ItemIndicator;
  bool PlacingNormal = true;
  bool SnapToCenter = false;
  AudioClip SoundPlaced;
  // Placing reach, metres.
  float Ranged = 4;
  // Matched against the keys of placing areas.
  std::vector<std::string> KeyPair{""};
  // The live preview.
  Ref<GameObject> preplacingObject;
  // The area snapped to.
  Ref<GameObject> objectToSnap;

  void Fields(FieldVisitor& v) override;
};

}  // namespace corvel
