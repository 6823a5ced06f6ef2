#include "game/core/MenuScene.h"

#include "engine/core/World.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/MouseLock.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/PausePanel.h"
#include "game/ui/UIManager.h"

namespace corvel {

void MenuScene::Start() {
  // The in-game pause screen may have left time stopped.
  world().Time().SetTimeScale(1);
  if (const Ref<GameManager> game = Corvel::Get().gameManager) game->IsPlaying = false;
  if (!UIManager::ScreensShown()) return;
  // The menu is worked with the pointer.
  MouseLock::SetMouseLocked(false);
  UIManager& ui = UIManager::Instance();
  // The match's screens live on the lasting canvas: they do not go with the level by themselves.
  ui.HidePanel<GamePanel>();
  ui.HidePanel<PausePanel>();
  ui.ShowPanel<MainPanel>();
}

}  // namespace corvel
