#include "game/characters/HumanCharacter.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "game/characters/SpectreCamera.h"
#include "game/core/Corvel.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayersManager.h"
#include "game/match/ScoreManager.h"

namespace corvel {

namespace {

constexpr int kNoPlayer = -1;

}  // namespace

void HumanCharacter::Fields(FieldVisitor& v) {
  CharacterSystem::Fields(v);
  v("SpectreOnDead", SpectreOnDead);
}

void HumanCharacter::OnKilled(int killer, int me, const std::string& killtype) {
  CharacterSystem::OnKilled(killer, me, killtype);
  // Every peer sees the death; only the server counts it.
  if (!IsServer()) return;
  NetworkGameplayManager* gameplay = Corvel::Get().NetworkGameplay.Get();
  if (!gameplay || !gameplay->scoreManager) return;
  // The player's connection owns its character; a character not yet claimed has none.
  if (NetID != kNoPlayer) gameplay->PlayerKilled(ConnectionToClient());
  gameplay->scoreManager->UpdateScore(LastHitByID, NetID, 1);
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
