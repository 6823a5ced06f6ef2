#pragma once
// A human character, player or bot: pills that turn into health a point a second, instant heals,
// the animator parameters of walking and shooting, no damage before the battle starts, the
// respawn at a spawn point, and its death reported to the match (the killed player's rank, the
// score); it leaves the player list when it goes and hands its dead body to the spectator camera.

#include <cstdint>
#include <string>

#include "game/characters/CharacterSystem.h"
#include "game/items/ConsumableEffect.h"

namespace corvel {

class HumanCharacter : public CharacterSystem {
public:
  // Remaining pill charge; each second one unit turns into health.
  net::SyncVar<uint8_t> Pill{this, 0};
  uint8_t PillMax = 100;
  // Health regained per second while Pill > 0.
  uint8_t RegetRate = 1;
  // The spectator camera follows this character's dead body when it is this device's own.
  bool SpectreOnDead = true;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<HumanCharacter>(); }

  void Start() override;
  void Update() override;
  void PlayMoveAnimation(float magnitude, float side) override;
  void PlayAttackAnimation(bool attacking, int attacktype) override;
  // No damage at all while the game manager says the battle has not started.
  void DoApplyDamage(uint8_t damage, Vector3 direction, int attackerID, uint8_t team) override;
  void OnRespawn(int spawner) override;
  // Server: a player learns its rank; the killer gets the kill, the victim the death.
  void OnKilled(int killer, int me, const std::string& killtype) override;
  // Every peer: the carried items go to the ground (the owner's copy asks); on the server also
  // the after-death loot.
  void OnThisThingDead() override;
  // Server: a player's character leaves the player list.
  void OnDestroyed() override;
  void OnDeadBodySpawned(GameObject* deadbody) override;

  // A consumable applied to the character: pill charge and instant health.
  void UsePill(uint8_t num);
  void UseHeal(uint8_t num);
  // The equipped item changed: its animation kind.
  void OnEquipChanged(int type);
  // Server, every second: one pill unit becomes RegetRate health.
  void pillUpdate();

  void CmdUsepill(uint8_t num);
  void CmdUseheal(uint8_t num);

protected:
  // The first spectator camera in the scene looks at `deadbody` from now on.
  void ShowDeadBodyToSpectator(GameObject* deadbody);
  // The per-frame animator values; the human also shows falling.
  virtual void UpdateAnimatorState();
  // Moves the body to spawn point `spawner` as a placement (no interpolation back towards the
  // place of death).
  void MoveToSpawnPoint(int spawner);
  // The inventory empties itself when `removeFirst`, then hands out the starter items.
  void ResetInventoryForRespawn(bool removeFirst);

private:
  // Server: whether a remote sender's claim to spend a consumable holds: the server's account of
  // its items covers it (a character without an inventory keeps no account).
  bool ConsumptionAllowed(ConsumableEffect effect, uint8_t amount) const;
};

}  // namespace corvel
