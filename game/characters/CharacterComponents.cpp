#include "game/characters/CharacterComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/characters/AIManager.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CommonOnScreenControl.h"
#include "game/characters/DamageManager.h"
#include "game/characters/FPSController.h"
#include "game/characters/HumanCharacter.h"
#include "game/characters/JoystickHandle.h"
#include "game/characters/Ladder.h"
#include "game/characters/MobileController.h"
#include "game/characters/MovingPlatform.h"
#include "game/characters/PlayerCharacter.h"
#include "game/characters/PlayerInputController.h"
#include "game/characters/RagdollReplace.h"

namespace corvel {

void RegisterCharacterComponents(ComponentRegistry& registry) {
  registry.Register<AIManager>();
  registry.Register<CharacterMotor>();
  registry.Register<CharacterSystem>();
  registry.Register<CommonOnScreenControl>();
  registry.Register<DamageManager>();
  registry.Register<FPSController>();
  registry.Register<HumanCharacter>();
  registry.Register<JoystickHandle>();
  registry.Register<Ladder>();
  registry.Register<MobileController>();
  registry.Register<MovingPlatform>();
  registry.Register<PlayerCharacter>();
  registry.Register<PlayerInputController>();
  registry.Register<RagdollReplace>();
}

}  // namespace corvel
