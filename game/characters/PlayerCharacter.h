#pragma once
// A player's human character.

#include "game/characters/HumanCharacter.h"

namespace corvel {

class PlayerCharacter : public HumanCharacter {
public:
  // Every player's dead body goes to the spectator camera, not only this device's own.
  void OnDeadBodySpawned(GameObject* deadbody) override;
};

}  // namespace corvel
