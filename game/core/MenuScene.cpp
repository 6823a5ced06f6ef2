#include "game/core/MenuScene.h"

#include "engine/core/World.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"

namespace corvel {

void MenuScene::Start() {
  // The in-game pause screen may have left time stopped.
  world().Time().SetTimeScale(1);
  if (const Ref<GameManager> game = Corvel::Get().gameManager) game->IsPlaying = false;
  // Opening the main panel arrives with the panel framework.
}

}  // namespace corvel
