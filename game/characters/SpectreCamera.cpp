/*
 * Keeps the camera at a fixed offset from a followed point and turns it smoothly towards that
 * point. Start registers it with the player manager; Update takes the point from LookAtObject,
 * preferring a ragdoll's root part, and leaves the transform alone while no object is set. A
 * position given through LookingAt alone is stored but moves nothing.
 */
#include "game/characters/SpectreCamera.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/characters/RagdollReplace.h"
#include "game/core/Corvel.h"
#include "game/match/PlayerManager.h"

namespace corvel {

namespace {

// Share of the turn towards the target per second.
constexpr float kTurnRate = 10;

}  // namespace

void SpectreCamera::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("LookAtPosition", LookAtPosition);
  v("PositionOffset", PositionOffset);
  v("LookAtObject", LookAtObject);
  v("useragdoll", useragdoll);
  v("lookAtSomething", lookAtSomething);
  v("audioList", audioList);
}

void SpectreCamera::Start() {
  if (PlayerManager* players = Corvel::Get().playerManager.Get()) players->Spectre = this;
  // A point ahead, relative to the origin: it only matters until something is followed.
  LookAtPosition = transform().Forward() * 10;
  audioList = GetComponent<AudioListener>();
}

void SpectreCamera::Update() {
  lookAtSomething = false;
  if (GameObject* target = LookAtObject.Get()) {
    lookAtSomething = true;
    if (!useragdoll) LookAtPosition = target->transform().Position();
    if (auto* ragdoll = target->GetComponent<RagdollReplace>()) {
      useragdoll = true;
      if (ragdoll->RootRagdoll) LookAtPosition = ragdoll->RootRagdoll->transform().Position();
    }
  }
  if (!lookAtSomething) return;
  Transform& t = transform();
  // Taken before the move below, so the turn lags a moving target by a frame. At rest with the
  // default offset (0, 2, 3) it settles on the direction (0, -2, -3).
  const Quaternion look = Quaternion::LookRotation(LookAtPosition - t.Position());
  // A 0.02 s frame closes 0.02 * 10 = 0.2 of the remaining turn.
  t.SetRotation(Quaternion::Lerp(t.Rotation(), look, world().Time().DeltaTime() * kTurnRate));
  t.SetPosition(LookAtPosition + PositionOffset);
}

void SpectreCamera::Active(bool active) {
  if (auto* camera = GetComponent<Camera>()) camera->SetEnabled(active);
  if (audioList) audioList->SetEnabled(active);
}

}  // namespace corvel
