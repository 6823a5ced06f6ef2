/*
 * Asks whether to quit, but lets the advert layer decide if the question appears. Showing replaces
 * the base pop-in with a fade-in that waits for that layer's callback.
 */
#include "game/ui/ExitPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/platform/AdShow.h"
#include "game/ui/UIManager.h"

namespace corvel {

void ExitPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("noBtn", noBtn);
  v("yesBtn", yesBtn);
}

void ExitPanel::Init() {
  OnClick(yesBtn, [] { AdShow::AdQuit(); });
  OnClick(noBtn, [] { UIManager::Instance().HidePanel<ExitPanel>(); });
}

void ExitPanel::ShowPanel() {
  // Out of sight until the advert layer has decided who asks.
  gameObject().SetActive(false);
  // The callback may run after the panel has gone, hence the tested Ref.
  Ref<ExitPanel> self = this;
  AdShow::AdQuitFrom([self] {
    if (!self) return;
    AdShow::AdCom();
    self->PanelFadeIn();
  });
}

void ExitPanel::HidePanel(Callback callback) {
  BasePanel::HidePanel(std::move(callback));
  // Runs as the drop-out starts, without waiting for its end.
  AdShow::AdHome();
}

}  // namespace corvel
