#pragma once
// The networked heart of every character (players, bots, animals): body states and their
// speeds, movement requests to the motor, the movement animation, and the position and heading
// samples by which the one peer that drives a character shows it to the others. Samples go out
// unreliably at SendRate while a player is near and at FarSendRate otherwise; followers
// interpolate between the last two, about one sample interval behind the driver.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/SyncVar.h"
#include "game/characters/BodyStatePreset.h"
#include "game/characters/DamageManager.h"
#include "game/characters/ShotParameters.h"

namespace corvel {

class Animator;
class AudioSource;
class CharacterController;
class CharacterInventory;
class CharacterMotor;
class FPSRayActive;
class ItemBackpack;
class ItemData;
class ItemStocker;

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
  // Shot traces and overlap strikes; found when it wakes.
  Ref<FPSRayActive> rayActive;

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
  void OnMoveSample(const Vector3& position, float rotationY) override;
  void CmdOnSpawned(Vector3 position);
  void RpcOnSpawned(Vector3 position);
  // The server puts its owner's copy back where the server has it (after a refused sample).
  void TargetOnSpawned(net::NetworkConnection* target, Vector3 position);
  // Chat: the server relays a line to every client's chat log.
  void CmdSendMessage(std::string text);
  void RpcGotMessage(std::string text);

  // ---- Actions: attacks, shots, looking and using, stored data --------------------------------
  // The acting peer calls these; the command runs on the server, which checks what it claims
  // and relays it to every client (shots are traced everywhere, damage lands only on the server).
  void AttackAnimation(int attacktype);
  void AttackAnimation();
  void AttackTo(const Vector3& direction, uint8_t attacktype);
  // The character's own strike (bare hands, animals, melee bots) from position + DamageOffset.
  void DoDamage();
  void DoDamage(const Vector3& origin, const Vector3& direction, uint8_t num, uint8_t spread, uint8_t seed,
                uint8_t damage, float distance, uint8_t penetrate, int id, uint8_t team);
  // A weapon's shot: only the item index and the seed travel; each peer looks the weapon up.
  void DoDamageByItemIndex(const Vector3& origin, const Vector3& direction, int itemid, uint8_t seed);
  void DoOverlapDamage(const Vector3& origin, const Vector3& direction, uint8_t damage, float distance, float dot,
                       int id, uint8_t team);
  void PlayDamageSound();
  // What the player looks at (every frame) and uses (only on the local player's own character).
  void Checking(const Vector3& origin, const Vector3& direction);
  void Interactive(const Vector3& origin, const Vector3& direction);
  void Interactive(GameObject* target);
  // UserID_scene_CharacterKey_UserName: the key this character's stored data lives under.
  std::string StoredDataKey() const;
  void SaveCharacterData(bool saveToHost);
  void LoadCharacterData(bool saveToHost);
  void RemoveCharacterData();

  void CmdAttackAnimation(uint8_t attacktype);
  void RpcAttackAnimation(uint8_t attacktype);
  void CmdattackTo(Vector3 direction, uint8_t attacktype);
  void CmddoDamage(Vector3 origin, Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage,
                   float distance, uint8_t penetrate, int id, uint8_t team);
  void RpcdoDamage(Vector3 origin, Vector3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage,
                   float distance, uint8_t penetrate, int id, uint8_t team);
  void CmddoDamagebyItemIndex(Vector3 origin, Vector3 direction, int itemid, uint8_t seed);
  void RpcdoDamagebyItemIndex(Vector3 origin, Vector3 direction, int itemid, uint8_t seed);
  void CmddoOverlapDamage(Vector3 origin, Vector3 direction, uint8_t damage, float distance, float dot, int id,
                          uint8_t team);
  void RpcdoOverlapDamage(Vector3 origin, Vector3 direction, uint8_t damage, float distance, float dot, int id,
                          uint8_t team);
  void CmdInteractive(Vector3 origin, Vector3 direction);
  void CmdDirectObjectInteractive(net::NetId objectid);
  void CmdSaveCharacterData(std::string savedata);
  void CmdGetSaveData(std::string hasKey);
  void TargetGetData(net::NetworkConnection* target, std::string data);

  // ---- items: the server hands an item over to the character's owner ----
  // Server: the world item `item` is taken; what it holds goes to the owner (and into the
  // server's account of what the owner carries).
  void PickupItemCallback(ItemData* item);
  // Owner: receives `num` of `itemid`, making room first or filling the slot chosen on screen.
  void TargetReciveItem(net::NetworkConnection* target, std::string itemid, int numtag, int num);
  // Server: the bag `bag` is taken; its whole list goes to the owner (and into the server's account).
  void PickupItemBackpackCallback(ItemBackpack* bag);
  // Owner: receives the items the text lists.
  void TargetReciveItemBackpack(net::NetworkConnection* target, std::string itemdata);
  void ReceiveItem(const std::string& itemid, int numtag, int num);
  // Server: the storage box `stocker` is opened by this character: the two inventories become
  // trading peers here, and the owner is told to open it.
  void PickupStockCallback(ItemStocker* stocker);
  // Owner: the box of network id `objectid` opens on this device.
  void TargetReciveStock(net::NetworkConnection* target, net::NetId objectid);
  void ReceiveStock(ItemStocker& stocker);
  // Server, while a command of this character's owner runs: whether `point` is within `reach`
  // of the character's position + `offset` as the server has it (with the room a lagging copy
  // needs); otherwise the claim is refused under `what`. Always true for trusted callers.
  bool ObjectInReach(const char* what, const Vector3& point, float reach, const Vector3& offset = {}) const;

  // ---- placing and throwing: the held item asks, the server spawns the object ----
  // Server: the placeable item `itemID` puts its object at the place given, with a new unique id,
  // the item's key and `itemData`.
  void CmdRequestSpawnObject(Vector3 position, Quaternion rotation, std::string itemID, std::string itemData);
  // Server: the throwable item `itemID` throws its object from the place given, pushed by `force`
  // (an impulse).
  void CmdRequestThrowObject(Vector3 position, Quaternion rotation, std::string itemID, Vector3 force);
  // Every client: the thrown object `object` gets the thrower's push too (its body is not
  // synchronised, so each peer flies it from the same start).
  void RpcPushThrownObject(net::NetId object, Vector3 force);

protected:
  // Seams: the classes these calls belong to (the interaction ray, the item registry, the
  // inventory, the save store) plug in here, one call each. The registry, the inventory and the
  // ray are in; until the save store is, its seams answer as the missing component would:
  // nothing checked, nothing stored.
  // Interaction ray: ShootRay / Overlap / OverlapTest; true when something was hit.
  virtual bool TraceShot(const ShotParameters& shot);
  virtual bool TraceOverlap(const OverlapParameters& strike);
  virtual bool TestOverlap(const OverlapParameters& strike);
  // Interaction ray: CheckingRay, ActiveRay (server), ActiveLocalRay (the interacting client).
  virtual void CheckRay(const Vector3& origin, const Vector3& direction);
  virtual void ActivateRay(const Vector3& origin, const Vector3& direction);
  virtual void ActivateLocalRay(const Vector3& origin, const Vector3& direction);
  // Inventory: the held item's firing action, for peers that do not own the character.
  virtual void ReplayShotForOnlookers(const Vector3& direction, uint8_t num, uint8_t spread, uint8_t seed);
  // Inventory (server): the weapon of this item index is in the character's hands.
  virtual bool HoldsWeapon(int itemIndex) const;
  // Item registry: the weapon statistics (num, spread, damage, distance, penetrate) of the
  // first-person item of this index; nothing for an unknown index or an item that is no weapon.
  virtual std::optional<ShotParameters> WeaponStatsOf(int itemIndex) const;
  // Server: how many shots a second the weapon of registry index `itemIndex` fires at most.
  float ShotsPerSecond(int itemIndex) const;
  // Save store: this character's save text ("" without a store), local save and load, the
  // host's save and load, applying a loaded text, and wiping the save on death.
  virtual std::string SaveText();
  virtual void SaveLocally(const std::string& text);
  virtual std::optional<std::string> ReadLocalSave(const std::string& key);
  virtual void StoreOnHost(const std::string& text);
  virtual std::optional<std::string> ReadHostSave(const std::string& key);
  virtual void ApplySaveData(const std::string& text);
  virtual void DeleteSave();

  // Moves the body to `position` and makes it the newest and the previous sample, so that no
  // interpolation pulls it back towards an older place.
  void Place(const Vector3& position);

private:
  void UpdatePosition();
  void FollowSamples();
  void UpdateMoveAnimation();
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
  // The followers have this character's resting place reliably (samples in motion may be lost).
  bool restShared_ = true;
  // Server: chat lines this character may still send at once; refills over time.
  float chatAllowance_ = 0;
  float chatAllowanceAt_ = -1e9f;

  // ---- Actions: the server's checks ----
  // A burst of calls, then a steady rate; what the server grants one character per command kind.
  struct Allowance {
    float burst;
    float perSecond;
    float left = 0;
    float at = -1e9f;
    bool Take(float now);
  };
  // Traces a shot on this peer and, where the character is not this peer's own, shows it fired.
  void ReplayShot(const ShotParameters& shot);
  // Server: whether `point` lies within `reach` of `from`, given how stale the server's copy of a
  // client-driven body may be (the same room as for transform samples).
  bool WithinReach(const Vector3& point, const Vector3& from, float reach) const;
  // Server: the checks every remote strike or shot shares: alive, in reach, a direction, the rate.
  bool StrikeAllowed(const char* command, const Vector3& origin, const Vector3& direction, Allowance& allowance);
  // The UID field at the head of a save text.
  static std::string_view SaveTextUID(std::string_view text);
  // Server: the checks a remote placing or throw shares (alive, a rotation, the item carried and
  // what it uses up spent, the rate); `template_` is the object the item makes.
  bool ObjectRequestAllowed(const char* command, const ItemData* item, const GameObject* template_,
                            const ItemData* used, const std::string& itemData);
  // Server: a networked copy of `prototype` at the place given, through the session when there is one.
  GameObject* SpawnObject(const GameObject& prototype, const Vector3& position, const Quaternion& rotation);

  // Every weapon, throw, placing and use item asks for an animation when it acts (at most one
  // each 0.09 s); shots come at their weapon's rate after a short burst; a bare-handed strike or bite takes a third of a second and
  // more; uses and hand-overs come at the player's own pace; saves every few seconds and one load;
  // a placing or a throw every half second or more.
  Allowance animationAllowance_{10, 15};
  Allowance meleeAllowance_{3, 4};
  Allowance shotAllowance_{6, 15};
  Allowance useAllowance_{10, 10};
  Allowance saveAllowance_{4, 0.5f};
  // Placeable and throwable items act at most twice a second.
  Allowance objectAllowance_{3, 2};
};

}  // namespace corvel
