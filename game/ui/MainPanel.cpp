/*
 * Fills the menu's counters from BrawnManager and turns button clicks into panel changes or a
 * match start. Init wires the buttons and draws the first values; after that Update polls the
 * refill through GetBrawn every frame. Play takes payment first, asks the menu to enter the game,
 * and only then looks at the network session: an active server leads to the load screen, anything
 * else to a refund and a message. Each change to the purse made here is followed by ChangeBrawn,
 * because the counter does not follow the purse by itself.
 */
#include "game/ui/MainPanel.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
#include "game/core/Corvel.h"
#include "game/core/CorvelGameType.h"
#include "game/economy/BrawnManager.h"
#include "game/match/GameNetwork.h"
#include "game/economy/BrawnPanel.h"
#include "game/economy/GetCoinsPanel.h"
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/ui/ExitPanel.h"
#include "game/ui/LoadPanel.h"
#include "game/ui/LogoutPanel.h"
#include "game/ui/MsgPanel.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/MainMenuManager.h"
#include "game/ui/UIManager.h"

namespace corvel {

// timeSpan is left out because GetBrawn works it out again every frame.
void MainPanel::Fields(FieldVisitor& v) {
  BasePanel::Fields(v);
  v("coins", coins);
  v("brawns", brawns);
  v("brawnsTime", brawnsTime);
  v("playModOneBtn", playModOneBtn);
  v("playModTwoBtn", playModTwoBtn);
  v("privacyBtn", privacyBtn);
  v("moveBtn", moveBtn);
  v("settingBtn", settingBtn);
  v("exitBtn", exitBtn);
  v("logoutBtn", logoutBtn);
  v("coinsBtn", coinsBtn);
  v("brawnBtn", brawnBtn);
  v("signBtn", signBtn);
  v("shopBtn", shopBtn);
  v("turnBtn", turnBtn);
  v("girdBtn", girdBtn);
  v("debugBtn", debugBtn);
  v("moreWaysBtn", moreWaysBtn);
  v("firstValueName", firstValueName);
}

void MainPanel::Init() {
  Ref<MainPanel> self = this;
  // The callback holds a Ref and tests it, so channel information that arrives after the panel is
  // gone is dropped.
  ClientIdeSystem::Control(ClientIde::ChannelInfo, ClientIdeSystem::ChannelCallback([self](const ChannelObj& channel) {
                             if (self) self->ApplyChannel(channel);
                           }));
  BrawnManager& purse = BrawnManager::Instance();
  // FirstRun goes before the purse is read, so the first numbers drawn already include whatever it
  // sets up.
  purse.FirstRun(firstValueName);
  ChangeCoins(purse.Coins());
  ChangeBrawn(purse.Brawns(), purse.BrawnsMax);
  GetBrawn();

  UIManager& ui = UIManager::Instance();
  // The click sound comes first here: the match start that follows may take a moment.
  if (playModOneBtn) playModOneBtn->onClick.Subscribe([this] { Play(kModeOneLevel); });
  // Play and MoreWays call PlayClick themselves, so these buttons subscribe directly and need
  // their own null tests.
  if (playModTwoBtn) playModTwoBtn->onClick.Subscribe([this] { Play(kModeTwoLevel); });
  if (moreWaysBtn) moreWaysBtn->onClick.Subscribe([this] { MoreWays(); });
  OnClick(privacyBtn, [] { AdShow::AdYscl(); });
  OnClick(moveBtn, [] { AdShow::AdMore(); });
  // The handlers refer to the UIManager instance itself, not to the local name, so it has to
  // outlive these buttons.
  OnClick(settingBtn, [&ui] { ui.ShowPanel<SettingPanel>(); });
  OnClick(exitBtn, [&ui] { ui.ShowPanel<ExitPanel>(); });
  OnClick(logoutBtn, [&ui] { ui.ShowPanel<LogoutPanel>(); });
  OnClick(coinsBtn, [&ui] { ui.ShowPanel<GetCoinsPanel>(); });
  OnClick(brawnBtn, [&ui] { ui.ShowPanel<BrawnPanel>(); });
  for (const Ref<Button>* economy : {&signBtn, &shopBtn, &turnBtn, &girdBtn})
    OnClick(*economy, [this] { ComingSoon(); });
  OnClick(debugBtn, [this] { ComingSoon(); }, false);
}

void MainPanel::Update() { GetBrawn(); }

// RefillByTime both credits what is due and reports the elapsed time. The clock text is rewritten
// on every call, the count only when something was credited.
void MainPanel::GetBrawn() {
  BrawnManager& purse = BrawnManager::Instance();
  const BrawnManager::Refill refill = purse.RefillByTime();
  timeSpan = static_cast<float>(refill.elapsed);
  if (brawnsTime) brawnsTime->text = ClockText(timeSpan);
  if (refill.refilled) ChangeBrawn(purse.Brawns(), purse.BrawnsMax);
}

void MainPanel::ShowPanel() {
  gameObject().SetActive(true);
  AdShow::AdHome();
}

void MainPanel::HidePanel(Callback callback) {
  gameObject().SetActive(false);
  BasePanel::HidePanel(std::move(callback));
}

void MainPanel::ApplyChannel(const ChannelObj& channel) {
  Show(moveBtn.Get(), channel.moreGames);
  Show(logoutBtn.Get(), channel.showLogout);
  Show(privacyBtn.Get(), channel.ysclBtn);
}

void MainPanel::ChangeCoins(int count) {
  if (coins) coins->text = std::to_string(count);
}

// With 3 of 5 the text reads 3/5 and the clock shows; at 5/5, or above the ceiling, the clock is
// hidden.
void MainPanel::ChangeBrawn(int count, int max) {
  if (brawns) brawns->text = Str(count, "/", max);
  Show(brawnsTime.Get(), count < max);
}

// Fractions are cut off and there is no hours part: 59.9 reads 0:59 and 3600 reads 60:0. Zero and
// negative times read 0:0.
std::string MainPanel::ClockText(float seconds) {
  const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
  return Str(whole / 60, ":", whole % 60);
}

void MainPanel::Play(int level) {
  PlayClick();
  // A refused payment ends here, before the level or the menu is touched.
  if (!PayForMatch()) return;
  BrawnManager& purse = BrawnManager::Instance();
  ChangeBrawn(purse.Brawns(), purse.BrawnsMax);
  const Corvel& corvel = Corvel::Get();
  MainMenuManager* menu = MainMenuManager::menu();
  // Without a menu or a game manager nothing is started, and the session test below decides the
  // outcome.
  if (menu && corvel.gameManager) {
    menu->LevelSelected(level);
    menu->StopFindGame();
    menu->EnterGame(CorvelGameType::Single);
  }
  // A match that cannot be hosted leaves the menu where it is, saying so, and costs nothing.
  const GameNetwork* session = corvel.gameNetwork.Get();
  // EnterGame's outcome is read from the session: an active server is what counts as a started
  // match.
  if (!session || !session->IsServerActive()) {
    LogWarning(Str("Cannot start a match on level ", level));
    // Gives back the one brawn the play button cost, then redraws the counter that was lowered
    // above.
    purse.AddBrawns(1);
    ChangeBrawn(purse.Brawns(), purse.BrawnsMax);
    Message(AdShow::AdFanYi("无法开始游戏", "The match could not start"));
    return;
  }
  UIManager& ui = UIManager::Instance();
  ui.HidePanel<MainPanel>();
  if (LoadPanel* load = ui.ShowPanel<LoadPanel>()) load->StartLoad(nullptr);
}

void MainPanel::MoreWays() {
  PlayClick();
  MainMenuManager* menu = MainMenuManager::menu();
  // Tested before the panel is hidden, so without a page switcher the player still has this menu
  // on screen.
  if (!menu) return ComingSoon();
  UIManager::Instance().HidePanel<MainPanel>();
  menu->OpenPanelByName("Home");
}

void MainPanel::ComingSoon() { Message(AdShow::AdFanYi("即将开放，敬请期待", "Coming soon")); }

// Without a MsgPanel to show, the text is dropped.
void MainPanel::Message(const std::string& text) {
  if (MsgPanel* msg = UIManager::Instance().ShowPanel<MsgPanel>()) msg->SendMsg(text, kMessageSeconds);
}

}  // namespace corvel
