#include "game/GameComponents.h"

#include "engine/app/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "game/characters/CharacterComponents.h"
#include "game/core/CoreComponents.h"
#include "game/match/MatchComponents.h"

namespace corvel {

void RegisterGameComponents(ComponentRegistry& registry) {
  RegisterEngineComponents(registry);
  RegisterCoreComponents(registry);
  RegisterCharacterComponents(registry);
  RegisterMatchComponents(registry);
}

}  // namespace corvel
