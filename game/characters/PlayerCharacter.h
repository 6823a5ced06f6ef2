#pragma once
// A player's human character.

#include "game/characters/HumanCharacter.h"

namespace corvel {

class PlayerCharacter : public HumanCharacter {
public:
  // Every dead body of a player goes to the spectator camera, which arrives with the cameras.
  void OnDeadBodySpawned(GameObject* deadbody) override;
};

}  // namespace corvel
