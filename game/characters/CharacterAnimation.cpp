/*
 * Turns a look pitch into an upper-body rotation and writes it to the bone. Update computes
 * UpperBodyRotation, from the local camera for the owner or from cameraRotationSync for others,
 * and the IK pass registered in Start applies it through SetBone. The owner's pitch travels
 * through CmdCameraUpdate, which checks a remote sender's value and rate before storing it for
 * synchronisation.
 */
#include "game/characters/CharacterAnimation.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/characters/CharacterSystem.h"

namespace corvel {

namespace {

const char* const kCameraCommand = "CmdCameraUpdate";
constexpr int kUnreliableChannel = 1;
constexpr float kFollowSpeed = 30;
// A camera's local pitch reads back in [0, 360); with a body state's offset it stays within these.
constexpr float kLowestPitch = -180;
constexpr float kHighestPitch = 360;
constexpr float kRateHeadroom = 2;

}  // namespace

void CharacterAnimation::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("animator", animator);
  v("UpperChest", UpperChest);
  v("headCamera", headCamera);
  v("UpperBodyRotation", UpperBodyRotation);
  v("Axis", Axis);
  v("Offset", Offset);
  v("Speed", Speed);
  v("character", character);
  v("cameraRotationSync", cameraRotationSync);
  v("timeTmpsending", timeTmpsending);
}

void CharacterAnimation::NetOperations(net::NetOperationTable& t) {
  net::NetworkBehaviour::NetOperations(t);
  t.Command(kCameraCommand, &CharacterAnimation::CmdCameraUpdate, kUnreliableChannel);
}

void CharacterAnimation::Start() {
  if (!animator) animator = GetComponent<Animator>();
  if (!character) character = GetComponent<CharacterSystem>();
  if (!headCamera)
    if (Camera* camera = gameObject().GetComponentInChildren<Camera>()) headCamera = &camera->transform();
  if (Animator* a = animator.Get()) {
    // Bends start from the bone's own pose, so that Offset is added once, not every frame.
    if (Transform* bone = a->GetBoneTransform(UpperChest)) {
      restEuler_ = bone->LocalEulerAngles();
      UpperBodyRotation = bone->LocalRotation();
    }
    ikPass_ = a->AddIKPass(*this, [this](Animator& solving) { SetBone(solving); });
  }
}

void CharacterAnimation::OnDestroy() {
  // The registered callback captures this object, so it must not outlive it.
  if (Animator* a = animator.Get(); a && ikPass_) a->RemoveIKPass(ikPass_);
}

float CharacterAnimation::LocalPitch() const {
  float pitch = headCamera ? headCamera->LocalEulerAngles().x : 0.0f;
  if (const CharacterSystem* c = character.Get()) {
    // A state beyond the preset table adds no offset.
    const size_t state = c->MovementIndex.Get();
    if (state < c->MovementPreset.size()) pitch += c->MovementPreset[state].UpperChestOffset;
  }
  return pitch;
}

Quaternion CharacterAnimation::BendFor(float pitch) const {
  // The chosen axis loses its rest angle and takes the bend instead; the other two keep rest plus
  // Offset. On Z with pitch 30, Speed -1, Offset.z 10 and a rest angle of 5, z becomes -30 + 10 =
  // -20.
  Vector3 euler = restEuler_ + Offset;
  const float bent = pitch * Speed;
  switch (Axis) {
    case BlendAxis::X: euler.x = bent + Offset.x; break;
    case BlendAxis::Y: euler.y = bent + Offset.y; break;
    case BlendAxis::Z: euler.z = bent + Offset.z; break;
  }
  return Quaternion::Euler(euler);
}

void CharacterAnimation::Update() {
  CharacterSystem* c = character.Get();
  if (!animator || !c) return;
  const float now = world().Time().Time();
  if (c->IsMine) {
    const float pitch = LocalPitch();
    UpperBodyRotation = BendFor(pitch);
    // A rate of 5 sends every 0.2 seconds or so; a rate of zero sends nothing and never reaches
    // the division.
    if (c->currentSendingRate > 0 && now - timeTmpsending > 1 / c->currentSendingRate) {
      // A client's own character speaks only once the server has handed it over.
      if (IsServer() || HasAuthority()) CmdCameraUpdate(pitch);
      // The clock restarts even when authority is still lacking, so the next attempt waits a full
      // interval.
      timeTmpsending = now;
    }
  } else {
    const float dt = world().Time().DeltaTime();
    // Slerp on the rotations takes the short way round, where easing raw pitches would swing
    // through a whole turn between 359 and 1.
    UpperBodyRotation = Quaternion::Slerp(UpperBodyRotation, BendFor(cameraRotationSync), dt * kFollowSpeed);
  }
}

void CharacterAnimation::SetBone(Animator& a) {
  if (Transform* bone = a.GetBoneTransform(UpperChest)) bone->SetLocalRotation(UpperBodyRotation);
}

float CharacterAnimation::AllowedCommandRate() const {
  const CharacterSystem* c = character.Get();
  // Takes the faster of the two rates so that a switch between them never trips the limit. Without
  // a character the base is 5, which allows 10 a second.
  const float rate = c ? std::max(c->SendRate, c->FarSendRate) : 5.0f;
  return kRateHeadroom * rate;
}

void CharacterAnimation::CmdCameraUpdate(float camRotaion) {
  // When the call has been passed on as a command there is nothing left to do here; the rest is
  // the receiving side's work.
  if (SendCommand(&CharacterAnimation::CmdCameraUpdate, kCameraCommand, camRotaion)) return;
  // Only calls that arrived from a sender are checked; the server's own direct calls go straight
  // to the assignment.
  if (CommandSender()) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(camRotaion >= kLowestPitch && camRotaion <= kHighestPitch))
      return RefuseClaim(kCameraCommand, "a pitch no camera has");
    const float now = world().Time().Time();
    const float rate = AllowedCommandRate();
    // A second's worth of updates at once (late ones bunch up), then the allowed rate.
    sendAllowance_ = std::min(rate, sendAllowance_ + (now - sendAllowanceAt_) * rate);
    sendAllowanceAt_ = now;
    if (sendAllowance_ < 1) return RefuseClaim(kCameraCommand, "camera updates come too fast");
    sendAllowance_ -= 1;
  }
  cameraRotationSync = camRotaion;
}

}  // namespace corvel
