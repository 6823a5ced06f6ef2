/*
 * Makes the character component types known to a ComponentRegistry, one Register call for each
 * component header included above. The function keeps no state of its own and works only on the
 * registry it is handed.
 */
#include "game/characters/CharacterComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/characters/AICharacterControllerNav.h"
#include "game/characters/AICharacterShooterNav.h"
#include "game/characters/AIItemStarter.h"
#include "game/characters/AIManager.h"
#include "game/characters/AIWeapon.h"
#include "game/characters/AnimalCharacter.h"
#include "game/characters/CameraSwing.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterFootStep.h"
#include "game/characters/CharacterLiving.h"
#include "game/characters/CharacterMotor.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CommonOnScreenControl.h"
#include "game/characters/DamageManager.h"
#include "game/characters/EnemySpawner.h"
#include "game/characters/FPSCamera.h"
#include "game/characters/FPSController.h"
#include "game/characters/FPSFlyCamera.h"
#include "game/characters/HumanCharacter.h"
#include "game/characters/JoystickHandle.h"
#include "game/characters/Ladder.h"
#include "game/characters/MobileController.h"
#include "game/characters/MouseLooking.h"
#include "game/characters/MovingPlatform.h"
#include "game/characters/NavAgent.h"
#include "game/characters/OrbitCamera.h"
#include "game/characters/PlayerCharacter.h"
#include "game/characters/PlayerInputController.h"
#include "game/characters/PlayerView.h"
#include "game/characters/RagdollReplace.h"
#include "game/characters/SpectreCamera.h"
#include "game/characters/SubSpawner.h"

namespace corvel {

// Each Register call names a concrete type as its template argument, which is why the full headers
// are included instead of forward declarations. Base and derived types are entered separately:
// AnimalCharacter has its own line although it derives from CharacterSystem, which is listed too.
// Plain helpers such as BotSteering and BlendAxis are not components and have no entry. The calls
// follow the alphabetical order of the includes, so a new component takes the same place in both
// lists, and a gap in either is easy to spot.
void RegisterCharacterComponents(ComponentRegistry& registry) {
  registry.Register<AICharacterControllerNav>();
  registry.Register<AICharacterShooterNav>();
  registry.Register<AIItemStarter>();
  registry.Register<AIManager>();
  registry.Register<AIWeapon>();
  registry.Register<AnimalCharacter>();
  registry.Register<CameraSwing>();
  registry.Register<CharacterAnimation>();
  registry.Register<CharacterFootStep>();
  registry.Register<CharacterLiving>();
  registry.Register<CharacterMotor>();
  registry.Register<CharacterSystem>();
  registry.Register<CommonOnScreenControl>();
  registry.Register<DamageManager>();
  registry.Register<EnemySpawner>();
  registry.Register<FPSCamera>();
  registry.Register<FPSController>();
  registry.Register<FPSFlyCamera>();
  registry.Register<HumanCharacter>();
  registry.Register<JoystickHandle>();
  registry.Register<Ladder>();
  registry.Register<MobileController>();
  registry.Register<MouseLooking>();
  registry.Register<MovingPlatform>();
  registry.Register<NavAgent>();
  registry.Register<OrbitCamera>();
  registry.Register<PlayerCharacter>();
  registry.Register<PlayerInputController>();
  registry.Register<PlayerView>();
  registry.Register<RagdollReplace>();
  registry.Register<SpectreCamera>();
  registry.Register<SubSpawner>();
}

}  // namespace corvel
