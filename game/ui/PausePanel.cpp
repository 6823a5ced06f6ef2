/*
 * Ties the pause screen to game time, the mouse lock and the advert layer. ShowPanel stops time
 * and frees the pointer, and HidePanel starts time again. Resume and Home both hide the panel
 * through UIManager, but only Resume may lock the mouse again.
 */
#include "game/ui/PausePanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/MouseLock.h"
#include "game/match/GameNetwork.h"
#include "game/platform/AdShow.h"
#include "game/ui/UIManager.h"

namespace corvel {

void PausePanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("restartBtn", restartBtn);
  v("homeBtn", homeBtn);
  v("resumeBtn", resumeBtn);
}

void PausePanel::Init() {
  OnClick(restartBtn, [this] { RestartLevel<PausePanel>(); });
  OnClick(homeBtn, [this] { Home(); });
  OnClick(resumeBtn, [this] { Resume(); });
}

void PausePanel::ShowPanel() {
  PanelFadeIn();
  world().Time().SetTimeScale(0);
  MouseLock::SetMouseLocked(false);
  AdShow::AdPause();
}

void PausePanel::HidePanel(Callback callback) {
  BasePanel::HidePanel(std::move(callback));
  world().Time().SetTimeScale(1);
  AdShow::AdInGame();
}

void PausePanel::Resume() {
  UIManager::Instance().HidePanel<PausePanel>();
  // Back to steering the character, when there is one to steer.
  if (const GameManager* game = Corvel::Get().gameManager.Get(); game && game->IsPlaying)
    MouseLock::SetMouseLocked(true);
}

void PausePanel::Home() {
  // Time runs again before the match is left, so LeaveMatch does not work in a stopped world.
  world().Time().SetTimeScale(1);
  LeaveMatch();
  UIManager::Instance().HidePanel<PausePanel>();
  // Comes last because HidePanel reports AdInGame, and the advert layer should end on the menu.
  AdShow::AdHome();
}

}  // namespace corvel
