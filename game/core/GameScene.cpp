#include "game/core/GameScene.h"

namespace corvel {

void GameScene::Start() {
  // Opening the in-game panel arrives with the panel framework.
}

}  // namespace corvel
