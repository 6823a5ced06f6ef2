/*
 * Runs a networked character: it moves, strikes, chats, picks up and uses items, and loads and
 * saves its state. An action starts in a Cmd method whose first line tries to send the call on and
 * returns if that worked; otherwise the body runs, tests the request when CommandSender() is set,
 * and hands the result to an Rpc or Target method built the same way. Movement takes its own path,
 * where UpdatePosition sends samples for a character driven here and follows samples for the
 * others. The last accepted sample and its time are shared state: both the position test and the
 * reach tests for strikes and item use measure from them. Place must therefore be used for jumps,
 * because it resets all of that state together.
 */
#include "game/characters/CharacterSystem.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "game/ui/Text3D.h"
#include "game/characters/AIManager.h"
#include "game/characters/CharacterMotor.h"
#include "game/core/Corvel.h"
#include "game/persistence/PlayerSave.h"
#include "game/core/GameManager.h"
#include "game/items/FPSRayActive.h"
#include "game/core/PlayerText.h"
#include "game/items/CharacterInventory.h"
#include "game/items/DamageBase.h"
#include "game/items/FPSItemEquipment.h"
#include "game/items/FPSItemPlacing.h"
#include "game/items/FPSItemThrow.h"
#include "game/items/FPSWeaponEquipment.h"
#include "game/items/ItemBackpack.h"
#include "game/items/ItemData.h"
#include "game/items/ItemManager.h"
#include "game/items/ItemSticker.h"
#include "game/items/ItemStocker.h"
#include "game/items/ObjectPlacing.h"
#include "game/match/ChatLog.h"
#include "game/match/GameNetwork.h"
#include "game/match/NetworkGameplayManager.h"

namespace corvel {

namespace {

// Seconds between searches for nearby players. In the frames between, isSeeAround keeps its last
// answer.
constexpr float kPlayerNearTestInterval = 1;
// Share of the remaining distance to the interpolated sample covered each frame.
constexpr float kFollowFactor = 0.6f;
// Smoothing rates per second, multiplied by the frame time to give a Lerp weight. At 0.02 s a
// frame, 30 gives a weight of 0.6 and 20 gives 0.4.
constexpr float kObservedVelocitySmoothing = 30;
constexpr float kSideSpeedSmoothing = 20;
// Highest stance index Sit steps to before it wraps to 0.
constexpr uint8_t kLowestStance = 2;
// One constant serves the registration, the send and the refusals, so the three cannot come to
// differ.
const char* const kUnreliableCommand = "CmdUpdateTransform";
// Room a transform sample gets beyond the top speed: late, bunched or reordered samples, and a
// margin for what the motor does besides walking (a push, a platform, a slide).
constexpr float kLagTolerance = 0.5f;
// Distance granted on top of speed times time, however short the time was.
constexpr float kReachSlack = 1.0f;
constexpr float kReachSpeedFactor = 1.25f;
// The far send rate's interval (2 s) and room for jitter.
constexpr float kLongestSampleGap = 3;
// At most one position correction per this many seconds.
constexpr float kCorrectionInterval = 0.25f;
// A client's shots may run this much faster than its weapon's rate (clock drift, frame steps),
// and no weapon fires faster than the last.
constexpr float kShotRateTolerance = 1.1f;
// Also the rate assumed for an item whose FireRate is zero or negative, or that has no weapon
// component.
constexpr float kFastestShotsPerSecond = 30;
// Chat: a burst of this many lines, then one per kChatLineSeconds.
constexpr float kChatBurst = 5;
// Seconds it takes to earn one more line once the burst is spent.
constexpr float kChatLineSeconds = 1;

}  // namespace

// The string is the name the visitor is given for a value. It is independent of the C++ member, so
// a member can be renamed without changing it.
void BodyStatePreset::Fields(FieldVisitor& v) {
  v("MoveSpeed", MoveSpeed);
  v("MoveSpeedMax", MoveSpeedMax);
  v("FPSCameraMinY", FPSCameraMinY);
  v("FPSCameraMaxY", FPSCameraMaxY);
  v("UpperChestOffset", UpperChestOffset);
  v("UpperWeightBlend", UpperWeightBlend);
}

// The base class visits its own fields first, so the fields inherited from DamageManager come
// before these.
void CharacterSystem::Fields(FieldVisitor& v) {
  DamageManager::Fields(v);
  v("CharacterKey", CharacterKey);
  v("animator", animator);
  v("controller", controller);
  v("Motor", Motor);
  v("Sprint", Sprint);
  v("IsMine", IsMine);
  v("MovementPreset", MovementPreset);
  v("CurrentMoveSpeed", CurrentMoveSpeed);
  v("CurrentMoveSpeedMax", CurrentMoveSpeedMax);
  v("MovementIndex", MovementIndex);
  v("MoveVelocity", MoveVelocity);
  v("PrimaryWeaponDistance", PrimaryWeaponDistance);
  v("AttackType", AttackType);
  v("Damage", Damage);
  v("DamageLength", DamageLength);
  v("Penetrate", Penetrate);
  v("DamageOffset", DamageOffset);
  v("DamageSound", DamageSound);
  v("SoundIdle", SoundIdle);
  v("SendRate", SendRate);
  v("FarSendRate", FarSendRate);
  v("SyncDistance", SyncDistance);
  v("isSeeAround", isSeeAround);
  v("currentSendingRate", currentSendingRate);
  v("isServerControl", isServerControl);
  v("spdMovAtkMult", spdMovAtkMult);
  v("inventory", inventory);
  v("rayActive", rayActive);
  v("positionSync", positionSync);
  v("rotationYSync", rotationYSync);
}

// The strings are what a sender has to use, so a handler may be renamed here as long as its string
// stays.
void CharacterSystem::Messages(MessageTable& t) {
  DamageManager::Messages(t);
  t.On("PickupItemCallback", &CharacterSystem::PickupItemCallback);
  t.On("PickupItemBackpackCallback", &CharacterSystem::PickupItemBackpackCallback);
  t.On("PickupStockCallback", &CharacterSystem::PickupStockCallback);
}

// Each string is the same one the method passes to SendCommand, SendRpc or SendTargetRpc in its
// first line. A new or renamed operation needs both places changed together.
void CharacterSystem::NetOperations(net::NetOperationTable& t) {
  DamageManager::NetOperations(t);
  t.Command("CmdChangeState", &CharacterSystem::CmdChangeState);
  t.ClientRpc("RpcChangeState", &CharacterSystem::RpcChangeState);
  t.Command(kUnreliableCommand, &CharacterSystem::CmdUpdateTransform, 1);
  t.Command("CmdOnSpawned", &CharacterSystem::CmdOnSpawned);
  t.ClientRpc("RpcOnSpawned", &CharacterSystem::RpcOnSpawned);
  t.TargetRpc("TargetOnSpawned", &CharacterSystem::TargetOnSpawned);
  t.Command("CmdSendMessage", &CharacterSystem::CmdSendMessage);
  t.ClientRpc("RpcGotMessage", &CharacterSystem::RpcGotMessage);
  t.Command("CmdAttackAnimation", &CharacterSystem::CmdAttackAnimation);
  t.ClientRpc("RpcAttackAnimation", &CharacterSystem::RpcAttackAnimation);
  t.Command("CmdattackTo", &CharacterSystem::CmdattackTo);
  t.Command("CmddoDamage", &CharacterSystem::CmddoDamage);
  t.ClientRpc("RpcdoDamage", &CharacterSystem::RpcdoDamage);
  t.Command("CmddoDamagebyItemIndex", &CharacterSystem::CmddoDamagebyItemIndex);
  t.ClientRpc("RpcdoDamagebyItemIndex", &CharacterSystem::RpcdoDamagebyItemIndex);
  t.Command("CmddoOverlapDamage", &CharacterSystem::CmddoOverlapDamage);
  t.ClientRpc("RpcdoOverlapDamage", &CharacterSystem::RpcdoOverlapDamage);
  t.Command("CmdInteractive", &CharacterSystem::CmdInteractive);
  t.Command("CmdDirectObjectInteractive", &CharacterSystem::CmdDirectObjectInteractive);
  t.Command("CmdSaveCharacterData", &CharacterSystem::CmdSaveCharacterData);
  t.Command("CmdGetSaveData", &CharacterSystem::CmdGetSaveData);
  t.TargetRpc("TargetGetData", &CharacterSystem::TargetGetData);
  t.TargetRpc("TargetReciveItem", &CharacterSystem::TargetReciveItem);
  t.TargetRpc("TargetReciveItemBackpack", &CharacterSystem::TargetReciveItemBackpack);
  t.TargetRpc("TargetReciveStock", &CharacterSystem::TargetReciveStock);
  t.Command("CmdRequestSpawnObject", &CharacterSystem::CmdRequestSpawnObject);
  t.Command("CmdRequestThrowObject", &CharacterSystem::CmdRequestThrowObject);
  t.ClientRpc("RpcPushThrownObject", &CharacterSystem::RpcPushThrownObject);
}

// Fills in only the references that are still unset, so a component assigned beforehand wins over
// the one found on this object.
void CharacterSystem::Awake() {
  DamageManager::Awake();
  if (!Motor) Motor = GetComponent<CharacterMotor>();
  if (!controller) controller = GetComponent<CharacterController>();
  if (!Audiosource) Audiosource = GetComponent<AudioSource>();
  if (!animator) animator = GetComponent<Animator>();
  if (!inventory) inventory = GetComponent<CharacterInventory>();
  if (!rayActive) rayActive = GetComponent<FPSRayActive>();
  // Neutral factor: at 0, MoveTo and MoveToPosition would ask the motor for no movement at all.
  spdMovAtkMult = 1;
  positionSync = transform().Position();
  rotationYSync = transform().EulerAngles().y;
  // The sample history starts at the present place. FollowSamples interpolates from positionLate,
  // so a default value there would pull the body away in the first frames.
  positionLate = positionLastTrip = positionSync.Get();
  previousPosition = transform().Position();
  // The motor or the received samples move the transform. Clips that moved it as well would work
  // against them.
  if (animator) animator->applyRootMotion = false;
}

// The sending rate is settled before UpdatePosition reads it, and IsMine before anything that
// depends on who drives the character.
void CharacterSystem::Update() {
  currentSendingRate = SendRate;
  GameManager* game = Corvel::Get().gameManager.Get();
  // Worked out anew each frame, since the ids may arrive after the object does. The test for an
  // empty id matters because two ids not yet set would compare equal and make the character count
  // as the local player's. A NetID of -1 is never the local player's, and IsDrivenHere reads it as
  // a character the server drives.
  IsMine = game && !UserID.Get().empty() && game->UserID == UserID.Get() && NetID != -1;
  if (nameTag) nameTag->gameObject().SetActive(!IsMine && IsAlive);

  const float now = world().Time().Time();
  // The search runs about once a second and not every frame. Without an AIManager the answer is
  // false, and the character uses the far rate.
  if (now - updateTimeTmp > kPlayerNearTestInterval) {
    AIManager* ai = Corvel::Get().aiManager.Get();
    isSeeAround = ai && ai->IsPlayerAround(gameObject(), SyncDistance);
    updateTimeTmp = now;
  }
  // currentSendingRate is set back to SendRate at the top of each frame, so the slow rate ends by
  // itself once a player is near again.
  if (!isSeeAround) currentSendingRate = FarSendRate;

  UpdatePosition();
  DamageManager::Update();
}

// True on the machine that decides where the character goes: the owner's, or the server for a
// character with NetID -1. Everywhere else the body follows samples.
bool CharacterSystem::IsDrivenHere() const { return IsMine || (IsServer() && NetID == -1); }

// The order matters. New samples are noted first, then this machine sends its own, then a remote
// body is moved, and only then is the velocity measured from where the body ended up, for the
// animation to use.
void CharacterSystem::UpdatePosition() {
  const float now = world().Time().Time();
  if (Motor) {
    Motor->MovementIndex = MovementIndex;
    // For a character that is not the local player's, isServerControl alone switches the motor on.
    // NetID -1, which satisfies IsDrivenHere on the server, is not enough for that.
    Motor->isEnabled = IsMine || isServerControl;
  }

  // A sample counts as new when it differs from the one last handled, and a turn on the spot is
  // enough. The newest place then becomes the target, the one before it the start, and the gap
  // between them the duration. With samples noted at 10.0 s and 10.1 s, latencyTime is 0.1, so at
  // 10.15 s the body is aimed halfway between the two. The body is thus shown about one interval
  // behind.
  if (positionSync.Get() != positionSyncTmp || rotationYSync.Get() != rotationYSyncTmp) {
    positionLate = positionLastTrip;
    latencyTime = now - timeLastTrip;
    timeLastTrip = now;
    positionLastTrip = positionSync;
    positionInterpolate = transform().Position();
    rotationInterpolate = transform().Rotation();
    positionSyncTmp = positionSync;
    rotationYSyncTmp = rotationYSync;
  }

  const bool drivenHere = IsDrivenHere();
  // A rate of 0 turns sending off, and the first test also keeps the division from running on it.
  // At a rate of 10, a sample goes out once more than 0.1 s has passed.
  if (currentSendingRate > 0 && now - timeTmpsending > 1 / currentSendingRate) {
    // A client's own character speaks only once the server has handed it over.
    if (IsAlive && drivenHere && (IsServer() || HasAuthority())) {
      const Vector3 position = transform().Position();
      const float heading = transform().EulerAngles().y;
      CmdUpdateTransform(position, heading);
      // The server passes a sample on to the others only: the owner keeps its own as the last.
      if (!IsServer()) {
        positionSync = position;
        rotationYSync = heading;
      }
    }
    // The timer restarts even if nothing was sent, so a character that has just been handed over
    // waits for the next interval before it speaks.
    timeTmpsending = now;
  }

  if (!drivenHere) FollowSamples();

  const float dt = world().Time().DeltaTime();
  const Vector3 position = transform().Position();
  // A running motor knows its velocity. For other bodies it is measured from the distance covered,
  // with the vertical part dropped and the result smoothed. A body that moved 0.1 in a frame of
  // 0.02 s shows a speed of 5, and from rest MoveVelocity takes 0.6 of that, which is 3. A frame
  // of no length keeps the old value, as there is nothing to divide by.
  if (Motor && Motor->isEnabled) {
    MoveVelocity = Motor->movement.velocity;
  } else if (dt > 0) {
    const Vector3 observed = (position - previousPosition) / dt;
    MoveVelocity = Vector3::Lerp(MoveVelocity, Vector3(observed.x, 0, observed.z), dt * kObservedVelocitySmoothing);
  }
  // Stored after the velocity is measured, otherwise the distance would come out as zero.
  previousPosition = position;

  UpdateMoveAnimation();
}

// Moves a remote body in two stages: a target point slides from the previous sample to the newest
// over latencyTime, and the body covers kFollowFactor of the distance to that point. With samples
// at x = 0 and x = 1 and t = 0.5, the target is 0.5 and a body at 0 moves to 0.3. Once t reaches 1
// the target stays on the newest sample, so a late sample makes the body settle there and not run
// on past it.
void CharacterSystem::FollowSamples() {
  const float now = world().Time().Time();
  // Two samples in one frame leave no latency to divide by: take the newest as reached.
  const float t = latencyTime > 0 ? Mathf::Clamp01((now - timeLastTrip) / latencyTime) : 1.0f;
  Transform& self = transform();
  // A body attached to a parent is carried by it, so only its heading is followed. Writing a
  // position here would pull it off the parent.
  if (!self.Parent()) {
    positionInterpolate = Vector3::Lerp(positionLate, positionSync, t);
    self.SetPosition(Vector3::Lerp(self.Position(), positionInterpolate, kFollowFactor));
  }
  // A sample carries the turn about the vertical axis only, so pitch and roll keep the values the
  // body has.
  const Vector3 euler = self.EulerAngles();
  const Quaternion heading = Quaternion::Euler(euler.x, rotationYSync, euler.z);
  rotationInterpolate = Quaternion::Slerp(self.Rotation(), heading, t);
  self.SetRotation(rotationInterpolate);
}

// Turns MoveVelocity into a forward and a sideways value for PlayMoveAnimation. An attached body
// is shown at rest, and one in the air returns early, so the values passed last stay in force
// until it lands.
void CharacterSystem::UpdateMoveAnimation() {
  if (transform().Parent()) {
    MoveVelocity = Vector3::Zero();
    PlayMoveAnimation(0, 0);
    return;
  }
  if (Motor && !Motor->IsGrounded()) return;
  const float forward = Vector3::Dot(MoveVelocity, transform().Forward());
  // A forward part between -1 and 1 is treated as forward, so pure sideways motion keeps a
  // positive value: with forward 0 and a side speed of 3 the result is 3. A backward part of 1 or
  // more gives a negative value, so moving straight back at 3 gives -3.
  float factor = (forward > -1 && forward < 1) ? 1.0f : forward;
  if (factor < 0) factor = -1;
  const float magnitude = factor * MoveVelocity.Magnitude();
  const float dt = world().Time().DeltaTime();
  sidevel = Mathf::Lerp(sidevel, Vector3::Dot(MoveVelocity, transform().Right()), dt * kSideSpeedSmoothing);
  PlayMoveAnimation(magnitude, sidevel);
}

void CharacterSystem::PlayAttackAnimation(bool, int) {}
void CharacterSystem::PlayMoveAnimation(float, float) {}

// Fires the animation trigger only and does not lift the body. The ground counts as such when its
// normal points at least slightly upward. The flag stops the trigger from firing on two calls in a
// row, and a call that finds the flag set or the ground missing clears it.
void CharacterSystem::Jump() {
  if (!Motor) return;
  if (Motor->groundNormal.y > 0.01f && !jumped) {
    if (animator) animator->SetTrigger("Jump");
    jumped = true;
  } else {
    jumped = false;
  }
}

void CharacterSystem::Reload() {
  CharacterInventory* items = inventory.Get();
  FPSItemEquipment* held = items ? items->FPSEquipment.Get() : nullptr;
  // The order of the tests matters: the held item is asked to reload even without an animator, and
  // the animation plays only if the item answers that it did.
  if (held && held->Reload() && animator) animator->SetTrigger("Reload");
}

void CharacterSystem::ChangeState(uint8_t state) { CmdChangeState(state); }

// Steps through the stances 0, 1, 2 and back to 0, only on the ground. The index changes here at
// once, so the owner does not wait for the server, and ChangeState then tells the others.
// MovementPreset needs an entry for each index up to kLowestStance, as the server refuses a
// client's state without one.
void CharacterSystem::Sit() {
  if (!Motor || !Motor->IsGrounded()) return;
  uint8_t next = static_cast<uint8_t>(MovementIndex + 1);
  if (next > kLowestStance) next = 0;
  MovementIndex = next;
  ChangeState(next);
}

// More than a getter: it puts an index beyond the presets back to 0, sets the weight of animation
// layer 1 and stores the speeds it picked. With no presets at all, index 0 is out of range too,
// and the stored speeds are used as they are.
float CharacterSystem::GetCurrentMoveSpeed() {
  if (MovementIndex >= MovementPreset.size()) MovementIndex = 0;
  float speed = CurrentMoveSpeed;
  float top = CurrentMoveSpeedMax;
  if (MovementIndex < MovementPreset.size()) {
    const BodyStatePreset& preset = MovementPreset[MovementIndex];
    // Both speeds are read afresh from the preset on each call, so the sprint speed stored by an
    // earlier call does not remain after Sprint ends.
    speed = preset.MoveSpeed;
    top = preset.MoveSpeedMax;
    if (animator) animator->SetLayerWeight(1, preset.UpperWeightBlend);
  }
  if (Sprint) speed = top;
  CurrentMoveSpeed = speed;
  CurrentMoveSpeedMax = top;
  return speed;
}

void CharacterSystem::MoveTo(const Vector3& dir) { Move(dir * GetCurrentMoveSpeed() * spdMovAtkMult); }

// Leaves a request with the motor and moves nothing itself. A disabled motor is not written to and
// keeps the direction it had.
void CharacterSystem::Move(const Vector3& directionVector) {
  if (Motor && Motor->IsActiveAndEnabled()) Motor->inputMoveDirection = directionVector;
}

// Walks towards a point and slows down over the last metre, because the clamped distance also
// scales the speed: 5 m away on flat ground gives full speed, 0.3 m away gives 30 percent. The
// height is dropped after the clamp, so a target well above counts as nearer: an offset of (3, 4,
// 0) is clamped to (0.6, 0.8, 0) and leaves a length of 0.6.
void CharacterSystem::MoveToPosition(const Vector3& position) {
  const float speed = GetCurrentMoveSpeed();
  Vector3 d = Vector3::ClampMagnitude(position - transform().Position(), 1);
  d.y = 0;
  const float length = d.Magnitude();
  Move(d.Normalized() * speed * length * spdMovAtkMult);
  // A zero vector has no direction to look along. The turn also weakens with length, so the body
  // does not spin when it is almost there.
  if (d != Vector3::Zero()) {
    const float dt = world().Time().DeltaTime();
    transform().SetRotation(Quaternion::Slerp(transform().Rotation(), Quaternion::LookRotation(d), dt * length));
  }
}

void CharacterSystem::PlayIdleSound() {
  if (!Audiosource || SoundIdle.empty()) return;
  // The pick is used directly as an index, which relies on Range leaving out its upper bound. The
  // test above rules out an empty list.
  const int pick = world().Rand().Range(0, static_cast<int>(SoundIdle.size()));
  Audiosource->PlayOneShot(SoundIdle[static_cast<size_t>(pick)]);
}

void CharacterSystem::CmdChangeState(uint8_t state) {
  if (SendCommand(&CharacterSystem::CmdChangeState, "CmdChangeState", state)) return;
  // Only a client's request is tested, and the server's own calls pass. With three presets, states
  // 0 to 2 are accepted and 3 is refused.
  if (CommandSender() && state >= MovementPreset.size())
    return RefuseClaim("CmdChangeState", Str("body state ", static_cast<int>(state), " has no preset"));
  RpcChangeState(state);
}

void CharacterSystem::RpcChangeState(uint8_t state) {
  if (SendRpc(&CharacterSystem::RpcChangeState, "RpcChangeState", state)) return;
  MovementIndex = state;
}

// Takes one movement sample on the server. A sample that cannot be reached is refused, a repeated
// one is shared once as state, and a new one goes out by the compact form if possible. When the
// server itself drives the character there is no sender, and the reach test is skipped.
void CharacterSystem::CmdUpdateTransform(Vector3 position, float rotationY) {
  if (SendCommand(&CharacterSystem::CmdUpdateTransform, kUnreliableCommand, position, rotationY)) return;
  const float now = world().Time().Time();
  if (CommandSender() && !Reachable(position)) {
    // The owner is put back where the server has it, so its next samples are honest again.
    if (now - correctedAt_ >= kCorrectionInterval) {
      correctedAt_ = now;
      // positionSync is the last accepted sample, the same point Reachable measures from. Once the
      // owner has been placed there, its next sample starts with a step close to zero.
      TargetOnSpawned(CommandSender(), positionSync);
    }
    return RefuseClaim(kUnreliableCommand, "a position the character cannot have reached");
  }
  // Only an accepted sample restarts this clock. After a refusal the time goes on counting, and
  // the room allowed grows until kLongestSampleGap caps it.
  sampleAcceptedAt_ = now;
  if (position == positionSync.Get() && rotationY == rotationYSync.Get()) {
    // At rest: the last sample in motion may have been lost, so the place goes once as state.
    if (!restShared_) SetDirtyBit(positionSync.Bit() | rotationYSync.Bit());
    restShared_ = true;
    return;
  }
  // In motion: the compact unreliable form, newest wins, and nothing back to the sender. The
  // values stay the state a late joiner gets.
  if (ShareMoveSample(position, rotationY)) {
    positionSync.SetSilently(position);
    rotationYSync.SetSilently(rotationY);
    // Moving again rearms the flag, so the next stop is shared as state once more.
    restShared_ = false;
    return;
  }
  // If ShareMoveSample did not take the sample, it travels through the ordinary assignment to the
  // synced values.
  positionSync = position;
  rotationYSync = rotationY;
}

// Only stores the values. The next UpdatePosition sees that they differ from the ones it handled
// last and starts a new interpolation from there.
void CharacterSystem::OnMoveSample(const Vector3& position, float rotationY) {
  positionSync = position;
  rotationYSync = rotationY;
}

// Tests whether the step from the last accepted sample fits the time since then. With a
// MaxReachSpeed of 6.25 and a sample 0.1 s after the last, the time counts as 0.6 s and the step
// may be 6.25 * 0.6 + 1 = 4.75 across. After 10 s of silence the time counts as 3.5 s and the
// limit is 22.875.
bool CharacterSystem::Reachable(const Vector3& position) const {
  // A character that stays silent earns no more room than the longest honest gap between samples.
  const float elapsed =
      Mathf::Clamp(world().Time().Time() - sampleAcceptedAt_, 0.0f, kLongestSampleGap) + kLagTolerance;
  const Vector3 step = position - positionSync.Get();
  const float across = MaxReachSpeed() * elapsed + kReachSlack;
  // Vertical room is at least the horizontal room, and a motor's fall speed can widen it: a
  // maxFallSpeed of 20 over 0.6 s gives 20 * 1.25 * 0.6 + 1 = 16. It applies upward as well as
  // downward.
  float fall = across;
  if (const CharacterMotor* motor = Motor.Get())
    fall = std::max(across, motor->maxFallSpeed * kReachSpeedFactor * elapsed + kReachSlack);
  // The horizontal part compares squares, which saves a square root. A coordinate that is not a
  // number makes a comparison false, so such a position is refused too.
  return step.x * step.x + step.z * step.z <= across * across && std::abs(step.y) <= fall;
}

// Takes the fastest of all presets and not that of the current stance, so an owner whose stance or
// sprint differs from what the server has noted is not refused for it. A boost below 1 does not
// lower the bound. With a top preset of 6, a boost of 1.5 and motor limits below 9, the result is
// 9 * 1.25 = 11.25.
float CharacterSystem::MaxReachSpeed() const {
  float top = 0;
  for (const BodyStatePreset& preset : MovementPreset) top = std::max({top, preset.MoveSpeed, preset.MoveSpeedMax});
  if (const CharacterMotor* motor = Motor.Get())
    top = std::max({top * std::max(1.0f, motor->boostMults), motor->maxForwardSpeed, motor->maxSidewaysSpeed,
                    motor->maxBackwardsSpeed, motor->sliding.slidingSpeed});
  return top * kReachSpeedFactor;
}

void CharacterSystem::CmdOnSpawned(Vector3 position) {
  if (SendCommand(&CharacterSystem::CmdOnSpawned, "CmdOnSpawned", position)) return;
  // Where a character starts is the server's to say.
  if (CommandSender()) return RefuseClaim("CmdOnSpawned", "only the server places characters");
  // The server moves its own copy before it tells the clients, so samples the owner sends from the
  // new place are measured from there.
  Place(position);
  RpcOnSpawned(position);
}

// Places the character on the owner's machine alone. CmdUpdateTransform uses it to correct a
// refused sample.
void CharacterSystem::TargetOnSpawned(net::NetworkConnection* target, Vector3 position) {
  if (SendTargetRpc(&CharacterSystem::TargetOnSpawned, "TargetOnSpawned", target, position)) return;
  Place(position);
}

void CharacterSystem::RpcOnSpawned(Vector3 position) {
  if (SendRpc(&CharacterSystem::RpcOnSpawned, "RpcOnSpawned", position)) return;
  Place(position);
}

// Limits the pace of a client's chat, then sends the cleaned line to all clients under the name
// the server holds.
void CharacterSystem::CmdSendMessage(std::string text) {
  if (SendCommand(&CharacterSystem::CmdSendMessage, "CmdSendMessage", text)) return;
  const float now = world().Time().Time();
  // The allowance grows with time and stops at kChatBurst. Starting from 0, after 2.5 s it stands
  // at 2.5, which pays for two lines and leaves 0.5.
  chatAllowance_ = std::min(kChatBurst, chatAllowance_ + (now - chatAllowanceAt_) / kChatLineSeconds);
  chatAllowanceAt_ = now;
  if (CommandSender() && chatAllowance_ < 1) return RefuseClaim("CmdSendMessage", "chat lines come too fast");
  const std::string line = ChatLine(text);
  // This comes before the charge below, so a line that is empty after cleaning costs nothing.
  if (line.empty()) return RefuseClaim("CmdSendMessage", "an empty chat line");
  chatAllowance_ -= 1;
  RpcGotMessage(line);
}

std::string CharacterSystem::ChatLine(const std::string& text) const {
  // The sender's client writes its name in front; the server writes the name it knows instead.
  std::string_view words = text;
  // The front part is cut only when the opening mark starts the text and a closing mark follows.
  // Otherwise the whole text counts as words. Cutting before cleaning means that
  // kMaxChatCharacters applies to the words and not to the name in front.
  if (words.starts_with(ChatLog::kNameOpen))
    if (const size_t close = words.find(ChatLog::kNameClose); close != std::string_view::npos)
      words.remove_prefix(close + ChatLog::kNameClose.size());
  const std::string clean = CleanChatText(words, kMaxChatCharacters);
  if (clean.empty()) return {};
  return Str(ChatLog::kNameOpen, CleanPlayerText(UserName.Get(), kMaxPlayerNameCharacters), ChatLog::kNameClose, clean);
}

void CharacterSystem::RpcGotMessage(std::string text) {
  if (SendRpc(&CharacterSystem::RpcGotMessage, "RpcGotMessage", text)) return;
  NetworkGameplayManager* gameplay = Corvel::Get().NetworkGameplay.Get();
  if (gameplay && gameplay->chatLog) gameplay->chatLog->AddLog(text);
}

// ---- items ------------------------------------------------------------------------------------

void CharacterSystem::PickupItemCallback(ItemData* item) {
  if (!item) return;
  const std::string itemid = item->ItemID;
  const int numtag = item->NumTag;
  const int num = item->Quantity;
  // A connection means that a client owns the character. The server then books the item in its
  // ledger and the owner adds the real one; without a connection the item goes straight into the
  // inventory here.
  net::NetworkConnection* owner = ConnectionToClient();
  if (!owner) return ReceiveItem(itemid, numtag, num);  // the server drives it
  // Booked before the owner is told, so that a use the owner asks for right afterwards meets an
  // account that already includes the item.
  if (inventory) inventory->LedgerAdd(item, num, numtag);
  TargetReciveItem(owner, itemid, numtag, num);
}

void CharacterSystem::TargetReciveItem(net::NetworkConnection* target, std::string itemid, int numtag, int num) {
  if (SendTargetRpc(&CharacterSystem::TargetReciveItem, "TargetReciveItem", target, itemid, numtag, num)) return;
  ReceiveItem(itemid, numtag, num);
}

// Adds a picked-up item to the inventory on the machine that drives the character. The item
// travels as an id and is looked up in the local registry. An unknown id, a missing inventory or a
// failed AddItemTest ends the call before anything is dropped to make room.
void CharacterSystem::ReceiveItem(const std::string& itemid, int numtag, int num) {
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  ItemData* item = registry ? registry->GetItemDataByID(itemid) : nullptr;
  CharacterInventory* inv = inventory.Get();
  if (!inv || !item || !inv->AddItemTest(item, num)) return;
  // The player aimed the pickup at a particular slot. What lies in it is dropped, or failing that
  // an item of the same equip type, and the new item is added under the slot's index and equipped
  // there.
  if (ItemSticker* slot = inv->stickerTarget.Get()) {
    if (!inv->DropItemBySticker(slot)) inv->DropItemBySameEquipType(item);
    if (const Collector added = inv->AddItemByItemData(item, num, numtag, slot->Index)) {
      inv->EquipItemToStickerByCollector(added, slot);
      inv->OnViewChanged();
    }
    // Cleared even if the item could not be added, so that the next pickup does not go to this
    // slot by surprise.
    inv->stickerTarget.Reset();
  } else {
    // With no slot chosen, an item of the same equip type makes way, and -1 stands in place of a
    // slot index.
    inv->DropItemBySameEquipType(item);
    inv->AddItemByItemData(item, num, numtag, -1);
  }
  if (!item->SoundPickup.empty()) AudioSource::PlayClipAtPoint(item->SoundPickup, transform().Position());
}

// Works like PickupItemCallback for a whole bag, whose contents travel as one text. An empty bag
// is still reported to the owner, which then adds nothing.
void CharacterSystem::PickupItemBackpackCallback(ItemBackpack* bag) {
  if (!bag) return;
  const std::string itemdata = bag->SyncItemdata;
  net::NetworkConnection* owner = ConnectionToClient();
  if (!owner) {
    // The server drives it.
    if (!itemdata.empty() && inventory) inventory->AddItemFromText(itemdata);
    return;
  }
  if (!itemdata.empty() && inventory) inventory->LedgerAddText(itemdata);
  TargetReciveItemBackpack(owner, itemdata);
}

void CharacterSystem::TargetReciveItemBackpack(net::NetworkConnection* target, std::string itemdata) {
  if (SendTargetRpc(&CharacterSystem::TargetReciveItemBackpack, "TargetReciveItemBackpack", target, itemdata)) return;
  if (!itemdata.empty() && inventory) inventory->AddItemFromText(itemdata);
}

// Opens a stock box for trading. The reach test comes before the two inventories are linked, so a
// refused request leaves neither of them pointing at the other.
void CharacterSystem::PickupStockCallback(ItemStocker* stocker) {
  CharacterInventory* box = stocker ? stocker->inventory.Get() : nullptr;
  if (!box || !inventory) return;
  // Opened from farther than the box lets a trade stay open, it would close at once.
  if (!ObjectInReach("PickupStockCallback", stocker->transform().Position(), stocker->DistanceLimit, stocker->Offset))
    return;
  inventory->PeerTrade = box;
  box->PeerTrade = inventory.Get();
  stocker->AddTrader(*this);
  net::NetworkConnection* owner = ConnectionToClient();
  net::NetworkIdentity* identity = stocker->Identity();
  // The owner is told by net id, and only a spawned object has one to send. In the other cases the
  // box is opened here directly.
  if (!owner || !identity || !identity->IsSpawned()) return ReceiveStock(*stocker);  // the server drives it
  TargetReciveStock(owner, identity->netId());
}

void CharacterSystem::TargetReciveStock(net::NetworkConnection* target, net::NetId objectid) {
  if (SendTargetRpc(&CharacterSystem::TargetReciveStock, "TargetReciveStock", target, objectid)) return;
  net::NetworkSystem& net = net::NetworkSystem::Of(world());
  // The id is looked up in the server's table where this machine is the server, as on a host, and
  // in the client's table otherwise.
  net::NetworkIdentity* identity = IsServer() ? net.Server().Find(objectid) : net.Client().Find(objectid);
  if (ItemStocker* stocker = identity ? identity->GetComponent<ItemStocker>() : nullptr) ReceiveStock(*stocker);
}

void CharacterSystem::ReceiveStock(ItemStocker& stocker) {
  CharacterInventory* box = stocker.inventory.Get();
  // PickupStockCallback has not run on a remote owner's machine, so the link is made here for its
  // own copies. Where it has run, this sets the same values again.
  if (inventory && box) {
    inventory->PeerTrade = box;
    box->PeerTrade = inventory.Get();
  }
  stocker.PickUpStock(&gameObject());
}

// Puts the character somewhere at once, without a glide. Each stored position is set to the new
// place: the last handled sample, so that UpdatePosition sees nothing new; both ends of the
// interpolation; and previousPosition, since a jump of 100 m within a 0.02 s frame would otherwise
// be measured as a speed of 5000. The clock for accepted samples restarts too, and the heading
// stays as it is.
void CharacterSystem::Place(const Vector3& position) {
  transform().SetPosition(position);
  positionSync = position;
  rotationYSync = transform().EulerAngles().y;
  positionSyncTmp = positionLate = positionLastTrip = position;
  rotationYSyncTmp = rotationYSync;
  previousPosition = position;
  sampleAcceptedAt_ = world().Time().Time();
}

// ---- Actions: attacks, shots, looking and using, stored data ---------------------------------

namespace {

// Reach of a strike's or shot's origin from position + DamageOffset: the first-person muzzle and
// the third-person camera both sit within it.
constexpr float kStrikeReach = 3;
// Looking and using start at the camera: the eye, or the third-person camera about 2.2 m from it.
const Vector3 kEyeOffset{0, 1.6f, 0};
constexpr float kUseReach = 2.5f;
// An object handed over from the inventory screens: the ground list shows what lies within 2 m.
constexpr float kObjectReach = 3;
// A character save (inventory, equipment, place and needs) is a few kilobytes at most.
constexpr size_t kMaxSaveTextBytes = 32 * 1024;
// Bound on the key a client may send when it asks for a save.
constexpr size_t kMaxSaveKeyBytes = 1024;
// Ends the first field of a save text, which holds the user id.
constexpr char kSaveTextSeparator = '^';
// A fixed seed is enough, as DoDamage sends a single ray with no spread to vary.
constexpr uint8_t kMeleeSeed = 1;

}  // namespace

// A store of permits that refills with time up to burst, and each success costs one. With
// perSecond at 2 and 0.5 left, a call 0.3 s later finds 1.1, succeeds and leaves 0.1. A refused
// call keeps what has built up, and since the time is noted on every call, no span is counted
// twice.
bool CharacterSystem::Allowance::Take(float now) {
  left = std::min(burst, left + (now - at) * perSecond);
  at = now;
  if (left < 1) return false;
  left -= 1;
  return true;
}

// Remembers the type, so that the overload without an argument repeats the last one chosen.
void CharacterSystem::AttackAnimation(int attacktype) {
  AttackType = attacktype;
  CmdAttackAnimation(static_cast<uint8_t>(attacktype));
}

void CharacterSystem::AttackAnimation() { CmdAttackAnimation(static_cast<uint8_t>(AttackType)); }

void CharacterSystem::AttackTo(const Vector3& direction, uint8_t attacktype) { CmdattackTo(direction, attacktype); }

// Strikes with the character's own values, from the point StrikeAllowed measures a client's origin
// against. CmddoDamage accepts nothing above these values from a client, so a change here has to
// stay within its tests.
void CharacterSystem::DoDamage() {
  DoDamage(transform().Position() + DamageOffset, transform().Forward(), 1, 0, kMeleeSeed, Damage, DamageLength,
           Penetrate, NetID, Team);
}

void CharacterSystem::DoDamage(const Vector3& origin, const Vector3& direction, uint8_t num, uint8_t spread,
                               uint8_t seed, uint8_t damage, float distance, uint8_t penetrate, int id, uint8_t team) {
  CmddoDamage(origin, direction, num, spread, seed, damage, distance, penetrate, id, team);
}

// Sends only the item's index. Damage, range and spread are looked up by each receiver in
// RpcdoDamagebyItemIndex.
void CharacterSystem::DoDamageByItemIndex(const Vector3& origin, const Vector3& direction, int itemid, uint8_t seed) {
  CmddoDamagebyItemIndex(origin, direction, itemid, seed);
}

void CharacterSystem::DoOverlapDamage(const Vector3& origin, const Vector3& direction, uint8_t damage, float distance,
                                      float dot, int id, uint8_t team) {
  // The test is made here first so that the sound comes at once, without waiting for the server to
  // pass the strike on.
  if (TestOverlap({origin, direction, damage, distance, dot, id, team})) PlayDamageSound();
  CmddoOverlapDamage(origin, direction, damage, distance, dot, id, team);
}

void CharacterSystem::PlayDamageSound() {
  if (!Audiosource || DamageSound.empty()) return;
  const int pick = world().Rand().Range(0, static_cast<int>(DamageSound.size()));
  Audiosource->PlayOneShot(DamageSound[static_cast<size_t>(pick)]);
}

void CharacterSystem::Checking(const Vector3& origin, const Vector3& direction) { CheckRay(origin, direction); }

// The owner's machine does its local part immediately, while the server is asked with the same ray
// to do the rest.
void CharacterSystem::Interactive(const Vector3& origin, const Vector3& direction) {
  if (!IsMine) return;
  CmdInteractive(origin, direction);
  ActivateLocalRay(origin, direction);
}

// The server is told the object's net id, so a target without a spawned identity cannot be named
// and is ignored.
void CharacterSystem::Interactive(GameObject* target) {
  if (!target) return;
  if (net::NetworkIdentity* identity = target->GetComponent<net::NetworkIdentity>(); identity && identity->IsSpawned())
    CmdDirectObjectInteractive(identity->netId());
}

// Joins user, scene, character and name, as in "u1_Arena_k7_Ann". The first two parts must stay in
// front, because CmdGetSaveData compares them as a prefix.
std::string CharacterSystem::StoredDataKey() const {
  return Str(UserID.Get(), "_", world().Scenes().ActiveSceneName(), "_", CharacterKey.Get(), "_", UserName.Get());
}

void CharacterSystem::SaveCharacterData(bool saveToHost) {
  const std::string text = SaveText();
  if (!saveToHost) return SaveLocally(text);
  // Without a save store there is no text, and the host would write nothing anyway.
  if (!text.empty()) CmdSaveCharacterData(text);
}

// A local save is applied before this returns. One from the host arrives later through
// TargetGetData, so a caller must not expect the state to be there yet.
void CharacterSystem::LoadCharacterData(bool saveToHost) {
  if (!IsMine) return;
  const std::string key = StoredDataKey();
  if (saveToHost) return CmdGetSaveData(key);
  if (const std::optional<std::string> data = ReadLocalSave(key)) ApplySaveData(*data);
}

void CharacterSystem::RemoveCharacterData() {
  if (IsServer()) DeleteSave();
}

void CharacterSystem::CmdAttackAnimation(uint8_t attacktype) {
  if (SendCommand(&CharacterSystem::CmdAttackAnimation, "CmdAttackAnimation", attacktype)) return;
  // Each one is a call to every client: a client may not ask for one every frame.
  if (CommandSender() && !animationAllowance_.Take(world().Time().Time()))
    return RefuseClaim("CmdAttackAnimation", "attack animations come too fast");
  RpcAttackAnimation(attacktype);
}

void CharacterSystem::RpcAttackAnimation(uint8_t attacktype) {
  if (SendRpc(&CharacterSystem::RpcAttackAnimation, "RpcAttackAnimation", attacktype)) return;
  PlayAttackAnimation(true, attacktype);
}

// Plays the attack where the command runs. Unlike CmdAttackAnimation, no Rpc follows to tell the
// clients.
void CharacterSystem::CmdattackTo(Vector3 direction, uint8_t attacktype) {
  if (SendCommand(&CharacterSystem::CmdattackTo, "CmdattackTo", direction, attacktype)) return;
  // Draws on the same allowance as CmdAttackAnimation, so using both commands in turn gives no
  // higher rate.
  if (CommandSender() && !animationAllowance_.Take(world().Time().Time()))
    return RefuseClaim("CmdattackTo", "attack animations come too fast");
  PlayAttackAnimation(true, attacktype);
}

// Passes a strike with explicit values on to all clients. A client may state its own values or
// lower ones, while calls made by the server itself are not tested.
void CharacterSystem::CmddoDamage(Vector3 origin, Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed,
                                  uint8_t damage, float distance, uint8_t penetrate, int id, uint8_t team) {
  if (SendCommand(&CharacterSystem::CmddoDamage, "CmddoDamage", origin, direction, num, spread, seed, damage, distance,
                  penetrate, id, team))
    return;
  if (CommandSender()) {
    // A client's own strike is the character's own: its identity and at most its own reach.
    if (id != NetID || team != Team) return RefuseClaim("CmddoDamage", "a strike under another identity or team");
    // These are upper bounds and not equalities. More than one ray, or any spread, belongs to
    // weapons, which go through CmddoDamagebyItemIndex.
    if (damage > Damage || distance > DamageLength || penetrate > Penetrate || num > 1 || spread != 0)
      return RefuseClaim("CmddoDamage", "a strike beyond the character's own");
    if (!StrikeAllowed("CmddoDamage", origin, direction, meleeAllowance_)) return;
  }
  RpcdoDamage(origin, direction, num, spread, seed, damage, distance, penetrate, id, team);
}

void CharacterSystem::RpcdoDamage(Vector3 origin, Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed,
                                  uint8_t damage, float distance, uint8_t penetrate, int id, uint8_t team) {
  if (SendRpc(&CharacterSystem::RpcdoDamage, "RpcdoDamage", origin, direction, num, spread, seed, damage, distance,
              penetrate, id, team))
    return;
  ReplayShot({origin, direction, num, spread, seed, damage, distance, penetrate, id, team});
}

void CharacterSystem::CmddoDamagebyItemIndex(Vector3 origin, Vector3 direction, int itemid, uint8_t seed) {
  if (SendCommand(&CharacterSystem::CmddoDamagebyItemIndex, "CmddoDamagebyItemIndex", origin, direction, itemid, seed))
    return;
  if (CommandSender()) {
    if (!WeaponStatsOf(itemid)) return RefuseClaim("CmddoDamagebyItemIndex", "a shot from an item that is no weapon");
    if (!HoldsWeapon(itemid)) return RefuseClaim("CmddoDamagebyItemIndex", "a shot from a weapon not in the hands");
    // The weapon's own rate; the burst absorbs shots the network bunched together.
    shotAllowance_.perSecond = ShotsPerSecond(itemid) * kShotRateTolerance;
    if (!StrikeAllowed("CmddoDamagebyItemIndex", origin, direction, shotAllowance_)) return;
    // Comes last because it uses up ammunition: a shot refused for any earlier reason costs none.
    // A character without an inventory has no magazine to check.
    if (CharacterInventory* items = inventory.Get(); items && !items->SpendOnShot(itemid))
      return RefuseClaim("CmddoDamagebyItemIndex", "a shot from an empty magazine");
  }
  RpcdoDamagebyItemIndex(origin, direction, itemid, seed);
}

void CharacterSystem::RpcdoDamagebyItemIndex(Vector3 origin, Vector3 direction, int itemid, uint8_t seed) {
  if (SendRpc(&CharacterSystem::RpcdoDamagebyItemIndex, "RpcdoDamagebyItemIndex", origin, direction, itemid, seed))
    return;
  // Each machine takes the weapon's values from its own registry, and an index without a weapon
  // there ends the call. Only the ray and the seed come from the message; identity and team are
  // this character's.
  std::optional<ShotParameters> shot = WeaponStatsOf(itemid);
  if (!shot) return;
  shot->origin = origin;
  shot->direction = direction;
  shot->seed = seed;
  shot->id = NetID;
  shot->team = Team;
  ReplayShot(*shot);
}

void CharacterSystem::CmddoOverlapDamage(Vector3 origin, Vector3 direction, uint8_t damage, float distance, float dot,
                                         int id, uint8_t team) {
  if (SendCommand(&CharacterSystem::CmddoOverlapDamage, "CmddoOverlapDamage", origin, direction, damage, distance, dot,
                  id, team))
    return;
  if (CommandSender()) {
    if (id != NetID || team != Team) return RefuseClaim("CmddoOverlapDamage", "a strike under another identity or team");
    if (damage > Damage || distance > DamageLength)
      return RefuseClaim("CmddoOverlapDamage", "a strike beyond the character's own");
    // Shares its allowance with CmddoDamage, so the two kinds of strike together keep to one rate.
    if (!StrikeAllowed("CmddoOverlapDamage", origin, direction, meleeAllowance_)) return;
  }
  RpcdoOverlapDamage(origin, direction, damage, distance, dot, id, team);
}

void CharacterSystem::RpcdoOverlapDamage(Vector3 origin, Vector3 direction, uint8_t damage, float distance, float dot,
                                         int id, uint8_t team) {
  if (SendRpc(&CharacterSystem::RpcdoOverlapDamage, "RpcdoOverlapDamage", origin, direction, damage, distance, dot, id,
              team))
    return;
  if (TraceOverlap({origin, direction, damage, distance, dot, id, team})) PlayDamageSound();
  // The swing is shown as a single action without spread. The owner is left out, having seen its
  // own.
  if (!IsMine) ReplayShotForOnlookers(direction, 1, 0, 0);
}

void CharacterSystem::CmdInteractive(Vector3 origin, Vector3 direction) {
  if (SendCommand(&CharacterSystem::CmdInteractive, "CmdInteractive", origin, direction)) return;
  if (CommandSender()) {
    if (!IsAlive || HP == 0) return RefuseClaim("CmdInteractive", "a dead character uses something");
    if (direction == Vector3::Zero()) return RefuseClaim("CmdInteractive", "a look without a direction");
    if (!WithinReach(origin, transform().Position() + kEyeOffset, kUseReach))
      return RefuseClaim("CmdInteractive", "a look from where the character is not");
    // Taken after the other tests, so a look refused for another reason does not count against the
    // rate. CmdDirectObjectInteractive draws on the same allowance.
    if (!useAllowance_.Take(world().Time().Time())) return RefuseClaim("CmdInteractive", "uses come too fast");
  }
  ActivateRay(origin, direction);
}

void CharacterSystem::CmdDirectObjectInteractive(net::NetId objectid) {
  if (SendCommand(&CharacterSystem::CmdDirectObjectInteractive, "CmdDirectObjectInteractive", objectid)) return;
  net::NetworkIdentity* identity = net::NetworkSystem::Of(world()).Server().Find(objectid);
  GameObject* target = identity ? &identity->gameObject() : nullptr;
  if (CommandSender()) {
    if (!target) return RefuseClaim("CmdDirectObjectInteractive", "an object that does not exist");
    if (!IsAlive || HP == 0) return RefuseClaim("CmdDirectObjectInteractive", "a dead character takes something");
    // Measured from the character's own position and not from the eye, since no look is involved
    // here.
    if (!WithinReach(target->transform().Position(), transform().Position(), kObjectReach))
      return RefuseClaim("CmdDirectObjectInteractive", "an object out of reach");
    if (!useAllowance_.Take(world().Time().Time()))
      return RefuseClaim("CmdDirectObjectInteractive", "uses come too fast");
  }
  // Reached without a target only when the server made the call itself, as a client's request has
  // been refused above.
  if (!target) return;
  GameObject* self = &gameObject();
  target->SendMessage("Pickup", self);
}

// Tests distance only while a client's command is being handled, and a call the server makes on
// its own passes. On failure the refusal has already been reported, so the caller just returns.
bool CharacterSystem::ObjectInReach(const char* what, const Vector3& point, float reach, const Vector3& offset) const {
  if (!CommandSender()) return true;
  if (WithinReach(point, transform().Position() + offset, reach)) return true;
  RefuseClaim(what, "an object out of reach");
  return false;
}

void CharacterSystem::CmdSaveCharacterData(std::string savedata) {
  if (SendCommand(&CharacterSystem::CmdSaveCharacterData, "CmdSaveCharacterData", savedata)) return;
  // An empty user id matches nothing, otherwise a text with an empty first field would pass as the
  // own save of a character not yet identified.
  const bool own = !UserID.Get().empty() && SaveTextUID(savedata) == UserID.Get();
  if (CommandSender()) {
    if (savedata.size() > kMaxSaveTextBytes) return RefuseClaim("CmdSaveCharacterData", "an oversized save");
    if (!own) return RefuseClaim("CmdSaveCharacterData", "a save of another user");
    if (!saveAllowance_.Take(world().Time().Time())) return RefuseClaim("CmdSaveCharacterData", "saves come too fast");
  }
  // Tested again because the server's own calls skip the refusals above. A text under another id
  // is then left unwritten.
  if (own) StoreOnHost(savedata);
}

void CharacterSystem::CmdGetSaveData(std::string hasKey) {
  if (SendCommand(&CharacterSystem::CmdGetSaveData, "CmdGetSaveData", hasKey)) return;
  // The key must be this user's, and for this level: a user id that is another's with "_..."
  // appended does not reach the other's saves.
  const std::string prefix = Str(UserID.Get(), "_", world().Scenes().ActiveSceneName(), "_");
  // For user "u1" in scene "Arena" the prefix is "u1_Arena_", so "u1_Arena_k7_Ann" passes and
  // "u1_Cave_k7_Ann" does not.
  const bool own = !UserID.Get().empty() && hasKey.starts_with(prefix);
  if (CommandSender()) {
    if (hasKey.size() > kMaxSaveKeyBytes) return RefuseClaim("CmdGetSaveData", "an oversized save key");
    if (!own) return RefuseClaim("CmdGetSaveData", "the save key of another user");
    if (!saveAllowance_.Take(world().Time().Time())) return RefuseClaim("CmdGetSaveData", "save requests come too fast");
  }
  if (!own) return;
  // ReadHostSave also applies the save to the server's copy, so the server has the state before
  // the owner is sent it.
  if (const std::optional<std::string> data = ReadHostSave(hasKey)) TargetGetData(ConnectionToClient(), *data);
}

void CharacterSystem::TargetGetData(net::NetworkConnection* target, std::string data) {
  if (SendTargetRpc(&CharacterSystem::TargetGetData, "TargetGetData", target, data)) return;
  ApplySaveData(data);
}

// Runs on each machine that receives the shot. All are handed the same seed, so the spread has one
// common starting value.
void CharacterSystem::ReplayShot(const ShotParameters& shot) {
  if (TraceShot(shot)) PlayDamageSound();
  // The owner's own weapon has shown the shot already.
  if (!IsMine) ReplayShotForOnlookers(shot.direction, shot.num, shot.spread, shot.seed);
}

// Widens the given reach by the distance the owner may have moved since its last accepted sample.
// With a reach of 3, a MaxReachSpeed of 6.25 and a sample 0.1 s old, the room is 3 + 6.25 * 0.6 =
// 6.75. A point that is not a number fails the comparison and counts as out of reach.
bool CharacterSystem::WithinReach(const Vector3& point, const Vector3& from, float reach) const {
  // The server's copy of a client-driven body lags its owner by up to the longest sample gap.
  const float stale = Mathf::Clamp(world().Time().Time() - sampleAcceptedAt_, 0.0f, kLongestSampleGap) + kLagTolerance;
  const float room = reach + MaxReachSpeed() * stale;
  return (point - from).SqrMagnitude() <= room * room;
}

// Common tests for a client's strikes and shots. It reports the refusal under the caller's command
// name, so the caller only has to return. The allowance comes last, because Take uses up a permit
// and a strike refused for another reason should not cost one.
bool CharacterSystem::StrikeAllowed(const char* command, const Vector3& origin, const Vector3& direction,
                                    Allowance& allowance) {
  if (!IsAlive || HP == 0) {
    RefuseClaim(command, "a dead character strikes");
    return false;
  }
  if (direction == Vector3::Zero()) {
    RefuseClaim(command, "a strike without a direction");
    return false;
  }
  if (!WithinReach(origin, transform().Position() + DamageOffset, kStrikeReach)) {
    RefuseClaim(command, "a strike from where the character is not");
    return false;
  }
  if (!allowance.Take(world().Time().Time())) {
    RefuseClaim(command, "strikes come too fast");
    return false;
  }
  return true;
}

std::string_view CharacterSystem::SaveTextUID(std::string_view text) {
  // The save store parses the whole text; the UID is all the server needs to know whose it is.
  return text.substr(0, text.find(kSaveTextSeparator));
}

// ---- placing and throwing ----------------------------------------------------------------------

namespace {

// The first-person component of kind T of a registered item, or null.
template <class T>
T* HeldComponentOf(const ItemData* item) {
  const FPSItemEquipment* fps = item ? item->ItemFPS.Get() : nullptr;
  return fps ? fps->gameObject().GetComponent<T>() : nullptr;
}

// What one use of a held item takes from the inventory: none with infinite use.
template <class T>
const ItemData* UsedUpBy(const T& held) {
  return held.InfinityAmmo ? nullptr : held.ItemUsed.Get();
}

// A single value that is not finite would carry on into the spawned object's position or the push
// it gets.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An honest client sends a rotation of unit length; anything far from it is made up.
bool IsUnitRotation(const Quaternion& q) {
  // This is the squared length, so the accepted lengths run from about 0.95 to 1.05. An all-zero
  // rotation is refused, and Normalized is thus never given one from a client.
  const float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::isfinite(norm) && norm > 0.9f && norm < 1.1f;
}

// The placing ray starts at the camera, which sits at the eye or up to about 2.2 m behind it.
constexpr float kPlacingSlack = 3;
// A throw starts a metre in front of the camera.
constexpr float kThrowReach = 3.5f;
// Room over the throw's stronger force for rounding.
constexpr float kForceSlack = 1.05f;
// The data text of a placed object; the placing item itself gives none.
constexpr size_t kMaxPlacedDataBytes = 1024;

}  // namespace

// The last tests for an item that makes an object. The order counts, since the final two use
// something up: first a permit, then the item itself, so a request that fails earlier costs
// nothing. A null used means that the use takes no item, and a character without an inventory
// skips that step. Each refusal is reported before false is returned.
bool CharacterSystem::ObjectRequestAllowed(const char* command, const ItemData* item, const GameObject* template_,
                                           const ItemData* used, const std::string& itemData) {
  if (!item) return RefuseClaim(command, "an item that does not exist"), false;
  if (!template_) return RefuseClaim(command, Str(item->ItemID, " makes no such object")), false;
  if (itemData.size() > kMaxPlacedDataBytes) return RefuseClaim(command, "an oversized data text"), false;
  if (!IsAlive || HP == 0) return RefuseClaim(command, "a dead character uses an item"), false;
  if (!objectAllowance_.Take(world().Time().Time())) return RefuseClaim(command, "items used too fast"), false;
  CharacterInventory* items = inventory.Get();
  if (items && !items->SpendOnUse(*item, used))
    return RefuseClaim(command, Str(item->ItemID, ", which it does not carry")), false;
  return true;
}

GameObject* CharacterSystem::SpawnObject(const GameObject& prototype, const Vector3& position,
                                         const Quaternion& rotation) {
  // With a session the object is created through it, so that it is shared. Without one, a plain
  // local copy is made.
  if (GameNetwork* session = GameNetwork::Get()) return session->RequestSpawnObject(prototype, position, rotation);
  return ItemData::SpawnCopy(world(), prototype, position, rotation);
}

void CharacterSystem::CmdRequestSpawnObject(Vector3 position, Quaternion rotation, std::string itemID,
                                            std::string itemData) {
  if (SendCommand(&CharacterSystem::CmdRequestSpawnObject, "CmdRequestSpawnObject", position, rotation, itemID,
                  itemData))
    return;
  // The client names an item, and the object to build comes from the server's registry. A request
  // can therefore create only what a registered placing item holds.
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  const ItemData* item = registry ? registry->GetItemDataByID(itemID) : nullptr;
  const FPSItemPlacing* placing = HeldComponentOf<FPSItemPlacing>(item);
  const GameObject* prototype = placing ? placing->Item.Get() : nullptr;
  if (CommandSender()) {
    const char* command = "CmdRequestSpawnObject";
    if (!Finite(position) || !IsUnitRotation(rotation)) return RefuseClaim(command, "a place that is no place");
    // The allowed distance is the item's own range plus the room for a camera that sits behind the
    // eye.
    if (placing && !WithinReach(position, transform().Position() + kEyeOffset, placing->Ranged + kPlacingSlack))
      return RefuseClaim(command, "a place out of the item's reach");
    if (!ObjectRequestAllowed(command, item, prototype, placing ? UsedUpBy(*placing) : nullptr, itemData)) return;
  }
  // A client's request without a prototype was refused above, so this covers calls made by the
  // server itself.
  if (!prototype) return;
  // IsUnitRotation lets small deviations in length pass, and they are removed here.
  GameObject* object = SpawnObject(*prototype, position, rotation.Normalized());
  if (!object) return;
  if (auto* placed = object->GetComponent<ObjectPlacing>()) {
    placed->SetItemUID(placed->GetUniqueID());
    placed->SetItemID(itemID);
    placed->SetItemData(itemData);
  }
}

void CharacterSystem::CmdRequestThrowObject(Vector3 position, Quaternion rotation, std::string itemID, Vector3 force) {
  if (SendCommand(&CharacterSystem::CmdRequestThrowObject, "CmdRequestThrowObject", position, rotation, itemID, force))
    return;
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  const ItemData* item = registry ? registry->GetItemDataByID(itemID) : nullptr;
  const FPSItemThrow* thrower = HeldComponentOf<FPSItemThrow>(item);
  const GameObject* prototype = thrower ? thrower->Item.Get() : nullptr;
  if (CommandSender()) {
    const char* command = "CmdRequestThrowObject";
    if (!Finite(position) || !IsUnitRotation(rotation)) return RefuseClaim(command, "a place that is no place");
    if (!Finite(force)) return RefuseClaim(command, "a force that is no force");
    if (!WithinReach(position, transform().Position() + kEyeOffset, kThrowReach))
      return RefuseClaim(command, "a throw from where the character is not");
    // Written as a negated comparison, so a magnitude that is not a number is refused as well.
    // With forces of 10 and 20 the limit is 21.
    if (thrower && !(force.Magnitude() <= std::max(thrower->Force1, thrower->Force2) * kForceSlack))
      return RefuseClaim(command, "a throw stronger than the item's");
    if (!ObjectRequestAllowed(command, item, prototype, thrower ? UsedUpBy(*thrower) : nullptr, "")) return;
  }
  if (!prototype) return;
  GameObject* object = SpawnObject(*prototype, position, rotation.Normalized());
  if (!object) return;
  // Its blast names the thrower as the attacker.
  if (auto* damage = object->GetComponent<DamageBase>()) {
    damage->OwnerID = NetID.Get();
    damage->OwnerTeam = Team.Get();
  }
  if (auto* body = object->GetComponent<Rigidbody>()) {
    body->AddForce(force, ForceMode::Impulse);
    // The clients know the object by its net id, so the push is passed on only if the object has
    // been spawned on the network.
    if (auto* identity = object->GetComponent<net::NetworkIdentity>(); identity && identity->IsSpawned())
      RpcPushThrownObject(identity->netId(), force);
  }
}

void CharacterSystem::RpcPushThrownObject(net::NetId object, Vector3 force) {
  if (SendRpc(&CharacterSystem::RpcPushThrownObject, "RpcPushThrownObject", object, force)) return;
  // The server's copy (a host's too) was pushed when it was thrown.
  if (IsServer()) return;
  net::NetworkIdentity* identity = net::NetworkSystem::Of(world()).Client().Find(object);
  // If this client does not have the object, the push is simply dropped.
  if (auto* body = identity ? identity->GetComponent<Rigidbody>() : nullptr) body->AddForce(force, ForceMode::Impulse);
}

// ---- Seams ----

bool CharacterSystem::TraceShot(const ShotParameters& shot) {
  FPSRayActive* ray = rayActive.Get();
  return ray && ray->ShootRay(shot.origin, shot.direction, shot.num, shot.spread, shot.seed, shot.damage,
                              shot.distance, shot.penetrate, shot.id, shot.team);
}

bool CharacterSystem::TraceOverlap(const OverlapParameters& o) {
  FPSRayActive* ray = rayActive.Get();
  return ray && ray->Overlap(o.origin, o.direction, o.damage, o.distance, o.dot, o.id, o.team);
}

bool CharacterSystem::TestOverlap(const OverlapParameters& o) {
  FPSRayActive* ray = rayActive.Get();
  return ray && ray->OverlapTest(o.origin, o.direction, o.damage, o.distance, o.dot, o.id, o.team);
}

void CharacterSystem::CheckRay(const Vector3& origin, const Vector3& direction) {
  if (FPSRayActive* ray = rayActive.Get()) ray->CheckingRay(origin, direction);
}

void CharacterSystem::ActivateRay(const Vector3& origin, const Vector3& direction) {
  if (FPSRayActive* ray = rayActive.Get()) ray->ActiveRay(origin, direction);
}

void CharacterSystem::ActivateLocalRay(const Vector3& origin, const Vector3& direction) {
  if (FPSRayActive* ray = rayActive.Get()) ray->ActiveLocalRay(origin, direction);
}

// Shows the action on the equipment held by this copy of the character. The arguments are passed
// on as num, spread, seed, in that order.
void CharacterSystem::ReplayShotForOnlookers(const Vector3& direction, uint8_t num, uint8_t spread, uint8_t seed) {
  if (CharacterInventory* items = inventory.Get()) items->EquipmentOnAction(direction, num, spread, seed);
}

bool CharacterSystem::HoldsWeapon(int itemIndex) const {
  // The account of what the owner holds is the inventory's; a character without one keeps none.
  const CharacterInventory* items = inventory.Get();
  return !items || items->HoldsInHands(itemIndex);
}

float CharacterSystem::ShotsPerSecond(int itemIndex) const {
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  const FPSItemEquipment* fps = registry ? registry->GetFPSitem(itemIndex) : nullptr;
  const auto* weapon = fps ? fps->gameObject().GetComponent<FPSWeaponEquipment>() : nullptr;
  if (!weapon || weapon->FireRate <= 0) return kFastestShotsPerSecond;
  // FireRate is the time between two shots: 0.1 gives 10 a second, while 0.02 would give 50 and is
  // held to 30.
  return std::min(kFastestShotsPerSecond, 1 / weapon->FireRate);
}

// An empty result means the index is no weapon, which CmddoDamagebyItemIndex uses as its first
// test. Origin, direction and seed are left for the caller to fill in.
std::optional<ShotParameters> CharacterSystem::WeaponStatsOf(int itemIndex) const {
  const ItemManager* registry = Corvel::Get().itemManager.Get();
  const FPSItemEquipment* fps = registry ? registry->GetFPSitem(itemIndex) : nullptr;
  const auto* weapon = fps ? fps->gameObject().GetComponent<FPSWeaponEquipment>() : nullptr;
  if (!weapon) return std::nullopt;
  ShotParameters shot;
  // A count of 0 still fires one ray.
  shot.num = weapon->BulletNum == 0 ? 1 : weapon->BulletNum;
  shot.spread = weapon->Spread;
  shot.damage = weapon->Damage;
  shot.distance = weapon->Distance;
  shot.penetrate = weapon->MaxPenetrate;
  shot.id = NetID;
  shot.team = Team;
  return shot;
}

// Gives an empty text when there is no save store, which SaveCharacterData takes as a sign to send
// nothing to the host.
std::string CharacterSystem::SaveText() {
  PlayerSave* save = Corvel::Get().playerSave.Get();
  return save ? save->GetPlayerSaveToText(*this) : std::string();
}

void CharacterSystem::SaveLocally(const std::string& text) {
  if (PlayerSave* save = Corvel::Get().playerSave.Get()) save->SaveToLocal(text);
}

std::optional<std::string> CharacterSystem::ReadLocalSave(const std::string& key) {
  PlayerSave* save = Corvel::Get().playerSave.Get();
  if (!save) return std::nullopt;
  return save->GetDataFromLocal(key);
}

void CharacterSystem::StoreOnHost(const std::string& text) {
  PlayerSave* save = Corvel::Get().playerSave.Get();
  if (!save) return;
  // SaveToServer answers with a reason if it did not accept the text, and an empty answer means
  // success.
  if (const std::string why = save->SaveToServer(text, *this); !why.empty()) RefuseClaim("CmdSaveCharacterData", why);
}

std::optional<std::string> CharacterSystem::ReadHostSave(const std::string& key) {
  PlayerSave* save = Corvel::Get().playerSave.Get();
  if (!save) return std::nullopt;
  std::string text = save->GetDataFromServer(key);
  // The owner is about to take this state; the server's copy takes it first, so that the jump to
  // the saved place and the saved items are not refused as the owner's claims.
  if (const std::optional<Vector3> at = save->ApplyOnServer(text, *this)) Place(*at);
  return text;
}

void CharacterSystem::ApplySaveData(const std::string& text) {
  if (PlayerSave* save = Corvel::Get().playerSave.Get()) save->ReceiveDataAndApply(text, *this);
}

void CharacterSystem::DeleteSave() {
  if (PlayerSave* save = Corvel::Get().playerSave.Get()) save->DeleteSave(UserID.Get(), CharacterKey.Get(), UserName.Get());
}

}  // namespace corvel
