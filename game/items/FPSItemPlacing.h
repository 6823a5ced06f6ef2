#pragma once
// Placeable objects held in first person: a preview shows where the object would stand (on a
// placing area that accepts its keys, within reach of the camera's ray); the fire button asks the
// server to place it there and uses one up.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/RaycastHit.h"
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

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Trigger() override;
  void OnAction() override;

  // Where the camera's ray meets, within Ranged, an area that accepts this item; a hit of
  // distance 0 when there is none. Sets objectToSnap when the object snaps onto the area.
  RaycastHit GoundPlacing();

private:
  // Where and how the object would stand now; false when nothing accepts it.
  bool Placement(Vector3& position, Quaternion& rotation);
};

}  // namespace corvel
