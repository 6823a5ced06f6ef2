#include "game/characters/PlayerCharacter.h"

namespace corvel {

void PlayerCharacter::OnDeadBodySpawned(GameObject* deadbody) { HumanCharacter::OnDeadBodySpawned(deadbody); }

}  // namespace corvel
