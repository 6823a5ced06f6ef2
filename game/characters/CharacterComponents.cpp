#include "game/characters/CharacterComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/DamageManager.h"
#include "game/characters/RagdollReplace.h"

namespace corvel {

void RegisterCharacterComponents(ComponentRegistry& registry) {
  registry.Register<CharacterMotor>();
  registry.Register<DamageManager>();
  registry.Register<RagdollReplace>();
}

}  // namespace corvel
