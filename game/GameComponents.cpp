#include "game/GameComponents.h"

#include "engine/app/EngineComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "game/characters/CharacterComponents.h"
#include "game/core/CoreComponents.h"

namespace corvel {

void RegisterGameComponents(ComponentRegistry& registry) {
  RegisterEngineComponents(registry);
  RegisterCoreComponents(registry);
  RegisterCharacterComponents(registry);
}

}  // namespace corvel
