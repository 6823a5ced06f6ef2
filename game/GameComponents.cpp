/*
 * Fills one registry with the engine's component classes, then with those of nine game subsystems,
 * by calling each one's own registration function in turn.
 */
#include "game/GameComponents.h"

#include "engine/app/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "game/characters/CharacterComponents.h"
#include "game/core/CoreComponents.h"
#include "game/economy/EconomyComponents.h"
#include "game/items/ItemComponents.h"
#include "game/locale/LocaleComponents.h"
#include "game/match/MatchComponents.h"
#include "game/persistence/PersistenceComponents.h"
#include "game/platform/PlatformComponents.h"
#include "game/ui/UiComponents.h"

namespace corvel {

void RegisterGameComponents(ComponentRegistry& registry) {
  RegisterEngineComponents(registry);
  // A new game subsystem joins by a call in this list; declaring its classes alone does not put
  // them in the registry.
  RegisterCoreComponents(registry);
  RegisterCharacterComponents(registry);
  RegisterItemComponents(registry);
  RegisterMatchComponents(registry);
  RegisterPersistenceComponents(registry);
  RegisterUiComponents(registry);
  RegisterEconomyComponents(registry);
  RegisterLocaleComponents(registry);
  RegisterPlatformComponents(registry);
}

}  // namespace corvel
