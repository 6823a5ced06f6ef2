#pragma once
// Hands a bot its equipment in timed waves, on the server: each wave is one ItemSet, added to
// the inventory (one unit of each item) and shown to the other peers through the inventory's
// equipment text. A wave that lands lets the gun bot fight.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/NetworkBehaviour.h"
#include "game/characters/ItemSet.h"

namespace corvel {

class AICharacterShooterNav;
class CharacterSystem;

class AIItemStarter : public net::NetworkBehaviour {
public:
  Ref<CharacterSystem> character;
  Ref<AICharacterShooterNav> ai;
  std::vector<ItemSet> ItemSets;
  // Randomised on start to between half and all of it.
  float TimeWait = 60;
  float timeTmp = 0;
  // The next set to give.
  int CurrentSet = 0;

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // Gives `set`; false when the bot has no character or inventory.
  bool GiveSet(const ItemSet& set);
};

}  // namespace corvel
