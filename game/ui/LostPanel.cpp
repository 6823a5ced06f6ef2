/*
 * Runs the screen after a lost match: showing it fades it in, plays the lose sound, sends the host
 * its operation request and calls AdLost. Restart goes through RestartLevel; home leaves the
 * match, hides the panel and calls AdHome.
 */
#include "game/ui/LostPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "game/locale/BKMusic.h"
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/ui/UIManager.h"

namespace corvel {

void LostPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("restartBtn", restartBtn);
  v("homeBtn", homeBtn);
}

void LostPanel::Init() {
  OnClick(restartBtn, [this] { RestartLevel<LostPanel>(); });
  OnClick(homeBtn, [] {
    LeaveMatch();
    UIManager::Instance().HidePanel<LostPanel>();
    AdShow::AdHome();
  });
}

void LostPanel::ShowPanel() {
  PanelFadeIn();
  // The music player may be absent; the request and the advert call still go out.
  if (BKMusic* music = BKMusic::Instance()) music->PlayerSound(kSound);
  ClientIdeSystem::Control(ClientIde::ReqOperate, kLostOperation);
  AdShow::AdLost();
}

void LostPanel::HidePanel(Callback callback) {
  BasePanel::HidePanel(std::move(callback));
  AdShow::AdInGame();
}

}  // namespace corvel
