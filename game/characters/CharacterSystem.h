#pragma once
// The networked heart of every character (players, bots, animals): body states and their
// speeds, movement requests to the motor, the movement animation, and the position and heading
// samples by which the one peer that drives a character shows it to the others. Samples go out
// unreliably at SendRate while a player is near and at FarSendRate otherwise; followers
// interpolate between the last two, about one sample interval behind the driver.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/SyncVar.h"
#include "game/characters/BodyStatePreset.h"
#include "game/characters/DamageManager.h"

namespace corvel {

class Animator;
class AudioSource;
class CharacterController;
class CharacterInventory;
class CharacterMotor;
class ItemData;

class CharacterSystem : public DamageManager {
public:
  net::SyncVar<std::string> CharacterKey{this, ""};
  Ref<Animator> animator;
  Ref<CharacterController> controller;
  Ref<CharacterMotor> Motor;
  bool Sprint = false;
  // This peer drives the character; recomputed every frame from the owner's identity.
  bool IsMine = false;
  std::vector<BodyStatePreset> MovementPreset{BodyStatePreset{}};
  float CurrentMoveSpeed = 0.9f;
  float CurrentMoveSpeedMax = 1.5f;
  net::SyncVar<uint8_t> MovementIndex{this, 0};
  Vector3 MoveVelocity;
  float PrimaryWeaponDistance = 1;
  int AttackType = 0;
  uint8_t Damage = 2;
  float DamageLength = 1;
  uint8_t Penetrate = 1;
  Vector3 DamageOffset{0, 1, 0};
  std::vector<AudioClip> DamageSound;
  std::vector<AudioClip> SoundIdle;
  float SendRate = 5;
  float FarSendRate = 0.5f;
  float SyncDistance = 10;
  bool isSeeAround = false;
  float currentSendingRate = 5;
  // The server drives this character's motor (bots).
  bool isServerControl = false;
  float spdMovAtkMult = 1;
  net::SyncVar<Vector3> positionSync{this, Vector3{}};
  net::SyncVar<float> rotationYSync{this, 0.0f};
  Vector3 positionSyncTmp;
  float rotationYSyncTmp = 0;
  Vector3 positionLastTrip;
  Vector3 positionLate;
  float timeTmpsending = 0;
  float timeLastTrip = 0;
  float latencyTime = 0;
  Vector3 positionInterpolate;
  Quaternion rotationInterpolate;
  Vector3 previousPosition;
  float updateTimeTmp = 0;
  bool jumped = false;
  float sidevel = 0;
  // ---- items ----
  Ref<CharacterInventory> inventory;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<CharacterSystem>(); }

  void Awake() override;
  void Update() override;

  virtual void PlayAttackAnimation(bool attacking, int attacktype);
  virtual void PlayMoveAnimation(float magnitude, float side);
  virtual void Jump();
  virtual void Reload();

  void ChangeState(uint8_t state);
  // Steps through the upright and lower stances; only on the ground.
  void Sit();
  float GetCurrentMoveSpeed();
  void MoveTo(const Vector3& dir);
  void Move(const Vector3& directionVector);
  void MoveToPosition(const Vector3& position);
  void PlayIdleSound();
  // This peer moves the body: its owner, or the server for ownerless characters.
  bool IsDrivenHere() const;

  void CmdChangeState(uint8_t state);
  void RpcChangeState(uint8_t state);
  void CmdUpdateTransform(Vector3 position, float rotationY);
  void CmdOnSpawned(Vector3 position);
  void RpcOnSpawned(Vector3 position);
  // The server puts its owner's copy back where the server has it (after a refused sample).
  void TargetOnSpawned(net::NetworkConnection* target, Vector3 position);
  // Chat: the server relays a line to every client's chat log.
  void CmdSendMessage(std::string text);
  void RpcGotMessage(std::string text);

  // ---- items: the server hands an item over to the character's owner ----
  // Server: the world item `item` is taken; what it holds goes to the owner (and into the
  // server's account of what the owner carries).
  void PickupItemCallback(ItemData* item);
  // Owner: receives `num` of `itemid`, making room first or filling the slot chosen on screen.
  void TargetReciveItem(net::NetworkConnection* target, std::string itemid, int numtag, int num);
  void TargetReciveItemBackpack(net::NetworkConnection* target, std::string itemdata);
  void ReceiveItem(const std::string& itemid, int numtag, int num);

private:
  void UpdatePosition();
  void FollowSamples();
  void UpdateMoveAnimation();
  // Moves the body to `position` and makes it the newest and the previous sample, so that no
  // interpolation pulls it back towards an older place.
  void Place(const Vector3& position);
  // Server: whether the body could have gone from the last accepted sample to `position` in the
  // time since (at most the longest honest gap between samples), at the motor's top speeds
  // across and its fall speed down, with room for lag.
  bool Reachable(const Vector3& position) const;
  float MaxReachSpeed() const;
  // Server: the chat line as every peer shows it, under the speaker's own name.
  std::string ChatLine(const std::string& text) const;

  // Server: when the last sample was accepted (or the server placed the body).
  float sampleAcceptedAt_ = 0;
  float correctedAt_ = -1e9f;
  // Server: chat lines this character may still send at once; refills over time.
  float chatAllowance_ = 0;
  float chatAllowanceAt_ = -1e9f;
};

}  // namespace corvel
