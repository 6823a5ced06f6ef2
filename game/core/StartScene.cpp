#include "game/core/StartScene.h"

#include "engine/core/World.h"
#include "game/ui/StartPanel.h"
#include "game/ui/UIManager.h"

namespace corvel {

void StartScene::Start() {
  // A pause screen of an earlier match may have left time stopped.
  world().Time().SetTimeScale(1);
  UIManager& ui = UIManager::Instance();
  // Without screens (headless, scripted sessions) nothing waits for a loading bar.
  StartPanel* panel = UIManager::ScreensShown() ? ui.ShowPanel<StartPanel>() : nullptr;
  if (!panel) world().Scenes().LoadScene(StartPanel::kMenuScene);
}

}  // namespace corvel
