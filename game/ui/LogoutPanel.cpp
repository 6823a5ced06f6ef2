/*
 * Asks before logging out: yes calls AdShow::AdLogout, no hides the panel. Showing and hiding also
 * report to AdShow, with AdCom and AdHome.
 */
#include "game/ui/LogoutPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "game/platform/AdShow.h"
#include "game/ui/UIManager.h"

namespace corvel {

void LogoutPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("noBtn", noBtn);
  v("yesBtn", yesBtn);
}

void LogoutPanel::Init() {
  OnClick(yesBtn, [] { AdShow::AdLogout(); });
  OnClick(noBtn, [] { UIManager::Instance().HidePanel<LogoutPanel>(); });
}

void LogoutPanel::ShowPanel() {
  PanelFadeIn();
  AdShow::AdCom();
}

void LogoutPanel::HidePanel(Callback callback) {
  BasePanel::HidePanel(std::move(callback));
  AdShow::AdHome();
}

}  // namespace corvel
