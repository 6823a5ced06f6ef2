/*
 * Wires the two buttons and settles the reward: a tap on freeBtn passes through GetCoins to the
 * host, whose answer comes back in Rewarded.
 */
#include "game/economy/GetCoinsPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Button.h"
#include "game/economy/BrawnManager.h"
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace corvel {

void GetCoinsPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("noBtn", noBtn);
  v("freeBtn", freeBtn);
}

void GetCoinsPanel::Init() {
  OnClick(freeBtn, [this] { GetCoins(); });
  OnClick(noBtn, [] { UIManager::Instance().HidePanel<GetCoinsPanel>(); });
}

void GetCoinsPanel::ShowPanel() {
  PanelFadeIn();
  AdShow::AdCom();
}

void GetCoinsPanel::HidePanel(Callback callback) {
  BasePanel::HidePanel(std::move(callback));
  AdShow::AdHome();
}

void GetCoinsPanel::GetCoins() {
  // The callback is a static function without a pointer to this panel, so an answer that comes
  // after the panel has gone is still handled.
  ClientIdeSystem::Control(ClientIde::Video, kPlacement, true, ClientIdeSystem::ResultCallback(&Rewarded));
}

void GetCoinsPanel::Rewarded(bool success) {
  if (!success) {
    AdShow::AdAlert("领取金币失败!", "Failed to collect coins!");
    return;
  }
  BrawnManager& purse = BrawnManager::Instance();
  purse.AddCoins(kCoins);
  UIManager& ui = UIManager::Instance();
  // With no menu panel to refresh, the coins stay credited and the new total is simply not shown
  // here.
  if (MainPanel* menu = ui.GetPanel<MainPanel>()) menu->ChangeCoins(purse.Coins());
  ui.HidePanel<GetCoinsPanel>();
  AdShow::AdAlert("恭喜成功领取500金币!", "Congratulations on successfully get 500 coins!");
}

}  // namespace corvel
