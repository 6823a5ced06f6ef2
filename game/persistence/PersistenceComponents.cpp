/*
 * Adds the player and scene save components to the registry; a further persistence class needs its
 * own line here.
 */
#include "game/persistence/PersistenceComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/persistence/PlayerSave.h"
#include "game/persistence/SceneSave.h"

namespace corvel {

void RegisterPersistenceComponents(ComponentRegistry& registry) {
  registry.Register<PlayerSave>();
  registry.Register<SceneSave>();
}

}  // namespace corvel
