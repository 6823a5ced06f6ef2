/*
 * Layers a human's animation, healing, respawn and death handling on CharacterSystem, mostly by
 * calling the base method and adding steps around it. UsePill and UseHeal go through commands that
 * check a remote sender's claim before Pill or HP changes; a repeating timer then turns the pill
 * charge into health on the server. Kill reports, score and after-death loot are likewise settled
 * on the server alone, while animator values and inventory resets are handled on whichever peer
 * runs the call.
 */
#include "game/characters/HumanCharacter.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/SpectreCamera.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/items/CharacterInventory.h"
#include "game/items/CharacterItemDroper.h"
#include "game/items/ItemDropAfterDead.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayerManager.h"
#include "game/match/PlayersManager.h"
#include "game/match/ScoreManager.h"

namespace corvel {

namespace {

// The NetID of a character that belongs to no player; the rank report and the removal from the
// player list skip it.
constexpr int kNoPlayer = -1;
constexpr float kPillInterval = 1;

}  // namespace

void HumanCharacter::Fields(FieldVisitor& v) {
  CharacterSystem::Fields(v);
  v("Pill", Pill);
  v("PillMax", PillMax);
  v("RegetRate", RegetRate);
  v("SpectreOnDead", SpectreOnDead);
}

void HumanCharacter::Messages(MessageTable& t) {
  CharacterSystem::Messages(t);
  t.On("OnEquipChanged", &HumanCharacter::OnEquipChanged);
  t.On("pillUpdate", &HumanCharacter::pillUpdate);
}

void HumanCharacter::NetOperations(net::NetOperationTable& t) {
  CharacterSystem::NetOperations(t);
  t.Command("CmdUsepill", &HumanCharacter::CmdUsepill);
  t.Command("CmdUseheal", &HumanCharacter::CmdUseheal);
}

void HumanCharacter::Start() {
  if (animator) animator->SetInteger("Shoot_Type", AttackType);
  // The timer is started without asking which peer this is; pillUpdate itself returns early
  // anywhere but on the server.
  InvokeRepeating("pillUpdate", kPillInterval, kPillInterval);
  CharacterSystem::Start();
}

// The animator is fed before the base update, so a change that update makes to MovementIndex shows
// one frame later.
void HumanCharacter::Update() {
  UpdateAnimatorState();
  CharacterSystem::Update();
}

void HumanCharacter::UpdateAnimatorState() {
  if (!animator) return;
  animator->SetInteger("BodyState", MovementIndex);
  if (Motor) animator->SetBool("Falling", Motor->IsFalling());
}

void HumanCharacter::PlayMoveAnimation(float magnitude, float side) {
  if (!animator) return;
  animator->SetFloat("Velocity", magnitude);
  animator->SetFloat("SideVelocity", side);
}

// The kind is written even when no attack is under way, so a call with attacking false still
// changes the stance without firing the trigger.
void HumanCharacter::PlayAttackAnimation(bool attacking, int attacktype) {
  if (!animator) return;
  if (attacking) animator->SetTrigger("Shoot");
  animator->SetInteger("Shoot_Type", attacktype);
}

void HumanCharacter::OnEquipChanged(int type) {
  if (animator) animator->SetInteger("Shoot_Type", type);
}

// Only a game manager that reports no battle blocks damage; with no manager at all the hit goes
// through to the base class.
void HumanCharacter::DoApplyDamage(uint8_t damage, Vector3 direction, int attackerID, uint8_t team) {
  const GameManager* game = Corvel::Get().gameManager.Get();
  if (game && !game->IsBattleStart) return;
  CharacterSystem::DoApplyDamage(damage, direction, attackerID, team);
}

void HumanCharacter::UsePill(uint8_t num) { CmdUsepill(num); }

void HumanCharacter::UseHeal(uint8_t num) { CmdUseheal(num); }

void HumanCharacter::pillUpdate() {
  if (!IsServer() || Pill == 0) return;
  // The dead regain nothing: a point of health would bring the body back without a respawn.
  if (HP != 0 && HP < HPmax) HP = static_cast<uint8_t>(std::min<int>(HP + RegetRate, HPmax));
  // The charge runs down even while health is full or zero, so 30 units last 30 seconds however
  // much they heal.
  Pill = static_cast<uint8_t>(Pill - 1);
}

// The amount is tested first, so a claim of zero never reaches the inventory's account.
bool HumanCharacter::ConsumptionAllowed(ConsumableEffect effect, uint8_t amount) const {
  CharacterInventory* items = inventory.Get();
  return amount > 0 && (!items || items->SpendOnEffect(effect, amount));
}

void HumanCharacter::CmdUsepill(uint8_t num) {
  // True means the call has been passed on as a command, so nothing may change locally; the code
  // below is for the peer that carries it out.
  if (SendCommand(&HumanCharacter::CmdUsepill, "CmdUsepill", num)) return;
  // A call without a remote sender skips these checks and applies directly. For a remote one the
  // order matters: a dead character is refused before the inventory is asked to spend anything.
  if (CommandSender()) {
    if (num == 0) return RefuseClaim("CmdUsepill", "a pill of nothing");
    if (HP == 0) return RefuseClaim("CmdUsepill", "the character is dead");
    if (!ConsumptionAllowed(ConsumableEffect::Pill, num)) return RefuseClaim("CmdUsepill", "no pill to take");
  }
  // The sum is taken as int and capped before narrowing: with PillMax 100, a charge of 90 plus 30
  // becomes 100, and 90 plus 200 also becomes 100 instead of wrapping past 255 to 34.
  Pill = static_cast<uint8_t>(std::min<int>(PillMax, Pill + num));
}

void HumanCharacter::CmdUseheal(uint8_t num) {
  if (SendCommand(&HumanCharacter::CmdUseheal, "CmdUseheal", num)) return;
  if (CommandSender()) {
    if (num == 0) return RefuseClaim("CmdUseheal", "a heal of nothing");
    if (HP == 0) return RefuseClaim("CmdUseheal", "the character is dead");
    if (!ConsumptionAllowed(ConsumableEffect::Heal, num)) return RefuseClaim("CmdUseheal", "no medicine to use");
  }
  // Healing never raises the dead: only a respawn does.
  if (HP == 0) return;
  HP = static_cast<uint8_t>(std::min<int>(HPmax, HP + num));
}

void HumanCharacter::MoveToSpawnPoint(int spawner) {
  PlayerManager* players = Corvel::Get().playerManager.Get();
  if (players) Place(players->FindASpawnPoint(spawner));
}

void HumanCharacter::ResetInventoryForRespawn(bool removeFirst) {
  // Every copy does it, so the server's account of what the owner carries starts afresh too.
  CharacterInventory* items = inventory.Get();
  if (!items) return;
  if (removeFirst) items->RemoveAllItem();
  items->SetupStarterItem();
}

// The body is placed and the inventory refilled before the Respawn message and the base class run,
// so both find the character at its new place with its starter items.
void HumanCharacter::OnRespawn(int spawner) {
  MoveToSpawnPoint(spawner);
  ResetInventoryForRespawn(true);
  gameObject().SendMessage("Respawn");
  CharacterSystem::OnRespawn(spawner);
}

void HumanCharacter::OnKilled(int killer, int me, const std::string& killtype) {
  CharacterSystem::OnKilled(killer, me, killtype);
  // Every peer sees the death; only the server counts it.
  if (!IsServer()) return;
  NetworkGameplayManager* gameplay = Corvel::Get().NetworkGameplay.Get();
  if (!gameplay || !gameplay->scoreManager) return;
  // The player's connection owns its character; a character not yet claimed has none.
  if (NetID != kNoPlayer) gameplay->PlayerKilled(ConnectionToClient());
  // The credit goes to LastHitByID, not to the killer argument. This runs for a victim without a
  // player too, so such a kill still reaches the score manager.
  gameplay->scoreManager->UpdateScore(LastHitByID, NetID, 1);
}

void HumanCharacter::OnThisThingDead() {
  CharacterSystem::OnThisThingDead();
  if (CharacterItemDroper* droper = GetComponent<CharacterItemDroper>()) droper->DropItem();
  if (!IsServer()) return;
  if (ItemDropAfterDead* loot = GetComponent<ItemDropAfterDead>()) loot->DropItem();
}

void HumanCharacter::OnDestroyed() {
  CharacterSystem::OnDestroyed();
  if (!IsServer() || NetID == kNoPlayer) return;
  NetworkGameplayManager* gameplay = Corvel::Get().NetworkGameplay.Get();
  if (gameplay && gameplay->playersManager) gameplay->playersManager->RemovePlayer(NetID);
}

void HumanCharacter::OnDeadBodySpawned(GameObject* deadbody) {
  CharacterSystem::OnDeadBodySpawned(deadbody);
  if (SpectreOnDead && IsMine) ShowDeadBodyToSpectator(deadbody);
}

void HumanCharacter::ShowDeadBodyToSpectator(GameObject* deadbody) {
  if (SpectreCamera* spectre = world().FindObjectOfType<SpectreCamera>()) spectre->LookingAtObject(deadbody);
}

}  // namespace corvel
