/*
 * Lets the holder aim at a placing area and request an object there. Update and OnAction share the
 * Placement test, so the preview stands where an action at that moment would place. Placement in
 * turn calls GoundPlacing, which also sets objectToSnap, so the snap target is only current after
 * that call.
 */
#include "game/items/FPSItemPlacing.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/PlacingArea.h"
#include "game/items/ItemData.h"

namespace corvel {

void FPSItemPlacing::Fields(FieldVisitor& v) {
  FPSHandAction::Fields(v);
  v("Item", Item);
  v("ItemIndicator", ItemIndicator);
  v("PlacingNormal", PlacingNormal);
  v("SnapToCenter", SnapToCenter);
  v("SoundPlaced", SoundPlaced);
  v("Ranged", Ranged);
  v("KeyPair", KeyPair);
  v("preplacingObject", preplacingObject);
  v("objectToSnap", objectToSnap);
}

void FPSItemPlacing::Start() {
  FPSHandAction::Start();
  if (ItemIndicator) {
    preplacingObject = world().Instantiate(*ItemIndicator, transform().Position(), Quaternion::Identity());
    if (preplacingObject) preplacingObject->SetActive(false);
  }
}

void FPSItemPlacing::Update() {
  GameObject* preview = preplacingObject.Get();
  if (!preview) return;
  Vector3 position;
  Quaternion rotation;
  const bool placeable = Placement(position, rotation);
  preview->SetActive(placeable);
  if (placeable) preview->transform().SetPositionAndRotation(position, rotation);
}

void FPSItemPlacing::OnDestroy() {
  // The preview is an object of its own in the world, so it would outlast the held item if it were
  // not destroyed here.
  if (GameObject* preview = preplacingObject.Get()) world().Destroy(preview);
}

void FPSItemPlacing::Trigger() { ActOnPress(OnFire1); }

void FPSItemPlacing::OnAction() {
  Vector3 position;
  Quaternion rotation;
  // The placement is worked out afresh because the aim may have moved since the press when an
  // animation event triggers the action. If it fails, nothing is requested or spent.
  if (!Item || !character || !Placement(position, rotation)) return;
  character->CmdRequestSpawnObject(position, rotation, ItemID, "");
  PlayOnce(SoundPlaced);
  SpendItemUsed();
}

RaycastHit FPSItemPlacing::GoundPlacing() {
  // Cleared first, so that a miss or an area without snapping does not keep the previous target.
  objectToSnap.Reset();
  const Transform* pointer = RayPointer();
  if (!pointer) return {};
  for (const RaycastHit& hit : Physics::RaycastAll(pointer->Position(), pointer->Forward(), Ranged)) {
    const PlacingArea* area = hit.collider ? hit.collider->gameObject().GetComponent<PlacingArea>() : nullptr;
    // Hits that are not a matching area are passed over and do not block those after them.
    if (!area || !area->KeyPairChecker(KeyPair)) continue;
    if (area->Snap || SnapToCenter) objectToSnap = &area->gameObject();
    return hit;
  }
  return {};
}

bool FPSItemPlacing::Placement(Vector3& position, Quaternion& rotation) {
  const RaycastHit hit = GoundPlacing();
  if (hit.distance <= 0) return false;
  if (const GameObject* snap = objectToSnap.Get()) {
    position = snap->transform().Position();
    rotation = snap->transform().Rotation();
    return true;
  }
  position = hit.point;
  const Vector3 up = PlacingNormal ? hit.normal : Vector3::Up();
  const Vector3 facing = character ? character->transform().Forward() : transform().Forward();
  // Facing is flattened so the object stands along `up`: (0, -0.6, 0.8) with up (0, 1, 0) becomes
  // (0, 0, 0.8).
  rotation = Quaternion::LookRotation(Vector3::ProjectOnPlane(facing, up), up);
  return true;
}

}  // namespace corvel
