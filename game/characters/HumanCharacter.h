#pragma once
// A human character, player or bot: reports its death to the match (the killed player's rank,
// the score) and leaves the player list when it goes. Hunger and thirst, the starter items, the
// inventory drops and the spectator's dead body arrive with the survival needs and inventory.

#include <string>

#include "game/characters/CharacterSystem.h"

namespace corvel {

class HumanCharacter : public CharacterSystem {
public:
  // Server: a player learns its rank; the killer gets the kill, the victim the death.
  void OnKilled(int killer, int me, const std::string& killtype) override;
  // Server: a player's character leaves the player list.
  void OnDestroyed() override;
};

}  // namespace corvel
