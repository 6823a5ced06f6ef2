#pragma once
// The upper body bending with the look pitch. The owner's device takes the pitch from the head
// camera (plus the body state's upper-chest offset) and sends it a few times a second on the
// unreliable channel; every other peer eases towards the synced value. The bone is set in the
// animator's IK pass, after the state machines have run.

#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "game/characters/BlendAxis.h"

namespace corvel {

class Animator;
class CharacterSystem;
class Transform;

class CharacterAnimation : public net::NetworkBehaviour {
public:
  Ref<Animator> animator;
  // The humanoid bone to bend.
  std::string UpperChest = "UpperChest";
  // Whose local pitch is followed; the first camera below the character when not set.
  Ref<Transform> headCamera;
  Quaternion UpperBodyRotation;
  BlendAxis Axis = BlendAxis::Z;
  // Added to the bone's Euler angles.
  Vector3 Offset;
  // Factor on the pitch.
  float Speed = -1;
  Ref<CharacterSystem> character;
  // The owner's pitch.
  net::SyncVar<float> cameraRotationSync{this, 0.0f};
  float timeTmpsending = 0;

  void Fields(FieldVisitor& v) override;
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<CharacterAnimation>(); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The bone rotation for `pitch`: its rest angles plus Offset, with the chosen axis bent.
  Quaternion BendFor(float pitch) const;
  // This device's own pitch: the head camera's plus the body state's offset.
  float LocalPitch() const;

  void CmdCameraUpdate(float camRotaion);

private:
  void SetBone(Animator& a);
  // The command rate a remote owner may keep up: about twice the character's send rate.
  float AllowedCommandRate() const;

  Vector3 restEuler_;
  int ikPass_ = 0;
  // Server: camera updates a remote owner may still send at once; refills over time.
  float sendAllowance_ = 0;
  float sendAllowanceAt_ = 0;
};

}  // namespace corvel
