#pragma once
// A player's human character: the human's pills, heals, animator values and damage gate, with
// a respawn that the player's own device places and a dead body that always goes to the
// spectator camera.

#include "game/characters/HumanCharacter.h"

namespace corvel {

class PlayerCharacter : public HumanCharacter {
public:
  // The owner's device moves the body to the spawn point; the needs refill where they are kept
  // (the server) and on the owner's device; the starter items come on top of what is carried.
  void OnRespawn(int spawner) override;
  // Every player's dead body goes to the spectator camera, not only this device's own.
  void OnDeadBodySpawned(GameObject* deadbody) override;

protected:
  // Without the human's falling flag.
  void UpdateAnimatorState() override;
};

}  // namespace corvel
