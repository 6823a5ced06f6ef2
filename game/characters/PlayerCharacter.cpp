#include "game/characters/PlayerCharacter.h"

#include "engine/anim/Animator.h"

namespace corvel {

void PlayerCharacter::UpdateAnimatorState() {
  if (animator) animator->SetInteger("BodyState", MovementIndex);
}

void PlayerCharacter::OnRespawn(int spawner) {
  // The server places it too: otherwise it would refuse the owner's samples from the spawn point
  // as a jump no one could make.
  if (IsMine || IsServer()) MoveToSpawnPoint(spawner);
  // Hunger and thirst are the server's; the owner's device shows them at once.
  if (IsMine || IsServer()) gameObject().SendMessage("Respawn");
  ResetInventoryForRespawn(false);
  CharacterSystem::OnRespawn(spawner);
}

void PlayerCharacter::OnDeadBodySpawned(GameObject* deadbody) {
  CharacterSystem::OnDeadBodySpawned(deadbody);
  ShowDeadBodyToSpectator(deadbody);
}

}  // namespace corvel
