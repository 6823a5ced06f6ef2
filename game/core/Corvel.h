#pragma once
// The service registry: one slot per manager, through which components reach the managers
// without holding references of their own. "Process-wide" means per world here: a host and its
// clients share one process, so each world keeps its own registry.
//
// Slots are filled when the persistent manager object wakes; readers use them from their Start
// onward and test each slot first, since a manager may be absent (no gameplay manager in the
// menu, no HUD on a dedicated server). Hud and NetworkGameplay are overwritten by each new HUD
// or gameplay manager and read empty once their scene has gone.

#include <string>

#include "engine/core/Ref.h"

namespace corvel {

class AIManager;
class CharacterManager;
class DedicatedManager;
class GameManager;
class GameNetwork;
class ItemCrafterManager;
class ItemManager;
class LevelManager;
class NetworkGameplayManager;
class PlayerHUDCanvas;
class PlayerManager;
class PlayerSave;

class Corvel {
public:
  // The current world's registry.
  static Corvel& Get();

  Ref<AIManager> aiManager;
  Ref<GameNetwork> gameNetwork;
  Ref<GameManager> gameManager;
  Ref<CharacterManager> characterManager;
  Ref<ItemManager> itemManager;
  Ref<ItemCrafterManager> itemCraftManager;
  Ref<PlayerManager> playerManager;
  Ref<PlayerSave> playerSave;
  Ref<LevelManager> levelManager;
  Ref<PlayerHUDCanvas> Hud;
  std::string GameKeyVersion;
  Ref<NetworkGameplayManager> NetworkGameplay;
  Ref<DedicatedManager> dedicatedManager;
  bool IsMobile = false;
};

}  // namespace corvel
