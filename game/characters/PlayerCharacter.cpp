#include "game/characters/PlayerCharacter.h"

namespace corvel {

void PlayerCharacter::OnDeadBodySpawned(GameObject* deadbody) {
  CharacterSystem::OnDeadBodySpawned(deadbody);
  ShowDeadBodyToSpectator(deadbody);
}

}  // namespace corvel
