#include "game/core/StartScene.h"

#include "engine/core/World.h"

namespace corvel {

void StartScene::Start() {
  // A pause screen of an earlier match may have left time stopped.
  world().Time().SetTimeScale(1);
  // Opening the start panel arrives with the panel framework.
}

}  // namespace corvel
