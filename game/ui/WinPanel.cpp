/*
 * Announces a win with a sound and an advert hook, then leads on by one of two buttons:
 * RestartLevel for the next round, LeaveMatch for the menu.
 */
#include "game/ui/WinPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "game/locale/BKMusic.h"
#include "game/platform/AdShow.h"
#include "game/ui/UIManager.h"

namespace corvel {

void WinPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("nextBtn", nextBtn);
  v("homeBtn", homeBtn);
}

void WinPanel::Init() {
  OnClick(nextBtn, [this] { RestartLevel<WinPanel>(); });
  OnClick(homeBtn, [] {
    LeaveMatch();
    // Hiding a live panel calls AdInGame through the override below, so AdHome has to follow it to
    // be the last hook called.
    UIManager::Instance().HidePanel<WinPanel>();
    AdShow::AdHome();
  });
}

void WinPanel::ShowPanel() {
  PanelFadeIn();
  if (BKMusic* music = BKMusic::Instance()) music->PlayerSound(kSound);
  AdShow::AdWin();
}

void WinPanel::HidePanel(Callback callback) {
  BasePanel::HidePanel(std::move(callback));
  AdShow::AdInGame();
}

}  // namespace corvel
