#include "game/characters/CharacterComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/characters/AIManager.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/DamageManager.h"
#include "game/characters/RagdollReplace.h"

namespace corvel {

void RegisterCharacterComponents(ComponentRegistry& registry) {
  registry.Register<AIManager>();
  registry.Register<CharacterMotor>();
  registry.Register<CharacterSystem>();
  registry.Register<DamageManager>();
  registry.Register<RagdollReplace>();
}

}  // namespace corvel
