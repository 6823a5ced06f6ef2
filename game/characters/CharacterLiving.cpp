/*
 * Drains food and water on the server with repeating timers, hurts the character while either
 * level is zero, and raises levels or hit points through commands. Eating, Drinking and Healing
 * each call a Cmd method; there SendCommand either ends the call or lets the body run, which asks
 * ClaimHolds before changing anything. CharacterSystem holds the hit points and the inventory
 * reference, so damage and consumption both go through it.
 */
#include "game/characters/CharacterLiving.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/CharacterSystem.h"
#include "game/items/CharacterInventory.h"

namespace corvel {

namespace {

constexpr float kFirstTick = 1;
constexpr float kStomachInterval = 1;
constexpr float kHungerInterval = 15;
constexpr float kThirstInterval = 10;
constexpr uint8_t kThirstDamage = 2;
constexpr uint8_t kHungerDamage = 1;
// No team can spare the hurt of one's own body.
constexpr uint8_t kNoTeam = 0;

// The sum is made in int, so it cannot wrap before the cap: 250 + 10 capped at 255 gives 255, not
// 4.
uint8_t Raised(uint8_t value, uint8_t num, uint8_t cap) { return static_cast<uint8_t>(std::min<int>(cap, value + num)); }

}  // namespace

void CharacterLiving::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("Hungry", Hungry);
  v("HungryMax", HungryMax);
  v("Water", Water);
  v("WaterMax", WaterMax);
  v("character", character);
}

void CharacterLiving::Messages(MessageTable& t) {
  t.On("Respawn", &CharacterLiving::Respawn);
  t.On("stomachUpdate", &CharacterLiving::stomachUpdate);
  t.On("hungryUpdate", &CharacterLiving::hungryUpdate);
  t.On("thirstilyUpdate", &CharacterLiving::thirstilyUpdate);
}

void CharacterLiving::NetOperations(net::NetOperationTable& t) {
  net::NetworkBehaviour::NetOperations(t);
  t.Command("CmdEatUpdate", &CharacterLiving::CmdEatUpdate);
  t.Command("CmdDrinkUpdate", &CharacterLiving::CmdDrinkUpdate);
  t.Command("CmdHealthUpdate", &CharacterLiving::CmdHealthUpdate);
}

void CharacterLiving::Start() {
  if (!character) character = GetComponent<CharacterSystem>();
  // All three timers first fire after one second, so the first point of food and water goes then,
  // not after a full interval. The names must match those in Messages.
  InvokeRepeating("stomachUpdate", kFirstTick, kStomachInterval);
  InvokeRepeating("hungryUpdate", kFirstTick, kHungerInterval);
  InvokeRepeating("thirstilyUpdate", kFirstTick, kThirstInterval);
}

void CharacterLiving::Update() {
  if (Hungry > HungryMax) Hungry = HungryMax;
  if (Water > WaterMax) Water = WaterMax;
}

bool CharacterLiving::CharacterAlive() const {
  const CharacterSystem* c = character.Get();
  return c && c->IsAlive && c->HP != 0;
}

void CharacterLiving::stomachUpdate() {
  if (!IsServer() || !CharacterAlive()) return;
  CharacterSystem& c = *character;
  // Through the character's own damage rule, so the battle's start gate applies.
  if (Water == 0) c.ApplyDamage(kThirstDamage, Vector3::Up(), c.NetID, kNoTeam);
  // Asked again because the thirst damage just above may have killed the character. With both
  // levels at zero, 3 points are dealt each second.
  if (Hungry == 0 && CharacterAlive()) c.ApplyDamage(kHungerDamage, Vector3::Up(), c.NetID, kNoTeam);
}

void CharacterLiving::hungryUpdate() {
  // The test for zero keeps the unsigned level from wrapping round to 255.
  if (IsServer() && Hungry > 0) Hungry = static_cast<uint8_t>(Hungry - 1);
}

void CharacterLiving::thirstilyUpdate() {
  if (IsServer() && Water > 0) Water = static_cast<uint8_t>(Water - 1);
}

void CharacterLiving::Respawn() {
  Hungry = HungryMax;
  Water = WaterMax;
}

void CharacterLiving::Eating(uint8_t num) {
  if (character) CmdEatUpdate(num);
}

void CharacterLiving::Drinking(uint8_t num) {
  if (character) CmdDrinkUpdate(num);
}

void CharacterLiving::Healing(uint8_t num) {
  if (character) CmdHealthUpdate(num);
}

bool CharacterLiving::ConsumptionAllowed(ConsumableEffect effect, uint8_t amount) const {
  CharacterInventory* items = character ? character->inventory.Get() : nullptr;
  return amount > 0 && (!items || items->SpendOnEffect(effect, amount));
}

// A call without a remote sender skips the checks. The inventory is asked last, so a zero amount
// or a dead character never reaches SpendOnEffect.
bool CharacterLiving::ClaimHolds(const char* command, ConsumableEffect effect, uint8_t amount) const {
  if (!CommandSender()) return true;
  if (amount == 0) return RefuseClaim(command, "an amount of nothing"), false;
  if (!CharacterAlive()) return RefuseClaim(command, "the character is dead"), false;
  if (!ConsumptionAllowed(effect, amount)) return RefuseClaim(command, "nothing to consume"), false;
  return true;
}

void CharacterLiving::CmdEatUpdate(uint8_t num) {
  if (SendCommand(&CharacterLiving::CmdEatUpdate, "CmdEatUpdate", num)) return;
  if (!ClaimHolds("CmdEatUpdate", ConsumableEffect::Food, num)) return;
  Hungry = Raised(Hungry, num, HungryMax);
}

void CharacterLiving::CmdDrinkUpdate(uint8_t num) {
  if (SendCommand(&CharacterLiving::CmdDrinkUpdate, "CmdDrinkUpdate", num)) return;
  if (!ClaimHolds("CmdDrinkUpdate", ConsumableEffect::Water, num)) return;
  Water = Raised(Water, num, WaterMax);
}

void CharacterLiving::CmdHealthUpdate(uint8_t num) {
  if (SendCommand(&CharacterLiving::CmdHealthUpdate, "CmdHealthUpdate", num)) return;
  if (!ClaimHolds("CmdHealthUpdate", ConsumableEffect::Heal, num)) return;
  // Healing never raises the dead: only a respawn does.
  if (!CharacterAlive()) return;
  // ClaimHolds passes calls without a sender before looking at the character, so the check above
  // is also what rules out a null reference here.
  CharacterSystem& c = *character;
  c.HP = Raised(c.HP, num, c.HPmax);
}

}  // namespace corvel
