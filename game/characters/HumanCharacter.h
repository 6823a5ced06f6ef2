#pragma once
// A human character, player or bot: reports its death to the match (the killed player's rank,
// the score), leaves the player list when it goes, and hands its dead body to the spectator
// camera. Hunger and thirst, the starter items and the inventory drops arrive with the survival
// needs and inventory.

#include <string>

#include "game/characters/CharacterSystem.h"

namespace corvel {

class HumanCharacter : public CharacterSystem {
public:
  // The spectator camera follows this character's dead body when it is this device's own.
  bool SpectreOnDead = true;

  void Fields(FieldVisitor& v) override;
  // Server: a player learns its rank; the killer gets the kill, the victim the death.
  void OnKilled(int killer, int me, const std::string& killtype) override;
  // Server: a player's character leaves the player list.
  void OnDestroyed() override;
  void OnDeadBodySpawned(GameObject* deadbody) override;

protected:
  // The first spectator camera in the scene looks at `deadbody` from now on.
  void ShowDeadBodyToSpectator(GameObject* deadbody);
};

}  // namespace corvel
