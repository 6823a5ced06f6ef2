/*
 * Wires the two buttons and settles the reward: a tap on freeBtn passes through GetBrawn to the
 * host, whose answer comes back in Rewarded.
 */
#include "game/economy/BrawnPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "game/economy/BrawnManager.h"
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace corvel {

void BrawnPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("noBtn", noBtn);
  v("freeBtn", freeBtn);
}

void BrawnPanel::Init() {
  OnClick(freeBtn, [this] { GetBrawn(); });
  OnClick(noBtn, [] { UIManager::Instance().HidePanel<BrawnPanel>(); });
}

void BrawnPanel::ShowPanel() {
  PanelFadeIn();
  AdShow::AdCom();
}

void BrawnPanel::HidePanel(Callback callback) {
  BasePanel::HidePanel(std::move(callback));
  AdShow::AdHome();
}

void BrawnPanel::GetBrawn() {
  // Rewarded is static, so the callback holds no pointer to this panel and can still run once the
  // panel is gone.
  ClientIdeSystem::Control(ClientIde::Video, kPlacement, true, ClientIdeSystem::ResultCallback(&Rewarded));
}

void BrawnPanel::Rewarded(bool success) {
  if (!success) {
    AdShow::AdAlert("领取体力失败!", "Failed to collect brawns!");
    return;
  }
  BrawnManager& purse = BrawnManager::Instance();
  purse.AddBrawns(kBrawns);
  UIManager& ui = UIManager::Instance();
  // The menu panel may be absent; the brawns are credited by then, and only the refresh of the
  // count is skipped.
  if (MainPanel* menu = ui.GetPanel<MainPanel>()) menu->ChangeBrawn(purse.Brawns(), purse.BrawnsMax);
  ui.HidePanel<BrawnPanel>();
  AdShow::AdAlert("恭喜成功领取2体力!", "Congratulations on successfully get 2 brawns!");
}

}  // namespace corvel
