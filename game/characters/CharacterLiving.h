#pragma once
// Hunger and thirst of a survival character. Food falls a point every 15 s and water every 10 s;
// at zero they cost the character 1 and 2 hit points a second. Eating, drinking and healing go
// to the server as commands; the server alone changes the levels, clients see them synced.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "game/items/ConsumableEffect.h"

namespace corvel {

class CharacterSystem;

class CharacterLiving : public net::NetworkBehaviour {
public:
  // Food level; 0 = starving.
  net::SyncVar<uint8_t> Hungry{this, 100};
  uint8_t HungryMax = 100;
  // Water level; 0 = dying of thirst.
  net::SyncVar<uint8_t> Water{this, 100};
  uint8_t WaterMax = 100;
  Ref<CharacterSystem> character;

  void Fields(FieldVisitor& v) override;
  static void Messages(MessageTable& t);
  static void NetOperations(net::NetOperationTable& t);
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<CharacterLiving>(); }

  void Start() override;
  void Update() override;

  void Eating(uint8_t num);
  void Drinking(uint8_t num);
  void Healing(uint8_t num);
  // Full food and water (the character's "Respawn" message).
  void Respawn();

  // Server, every second: the hurt of starving and thirst.
  void stomachUpdate();
  // Server: food every 15 s, water every 10 s, a point down each.
  void hungryUpdate();
  void thirstilyUpdate();

  void CmdEatUpdate(uint8_t num);
  void CmdDrinkUpdate(uint8_t num);
  void CmdHealthUpdate(uint8_t num);

private:
  // Server: whether a remote sender's claim to spend a consumable holds: the server's account of
  // the character's items covers it (a character without an inventory keeps no account).
  bool ConsumptionAllowed(ConsumableEffect effect, uint8_t amount) const;
  // Server: the checks every remote claim of these commands passes; false when refused.
  bool ClaimHolds(const char* command, ConsumableEffect effect, uint8_t amount) const;
  bool CharacterAlive() const;
};

}  // namespace corvel
