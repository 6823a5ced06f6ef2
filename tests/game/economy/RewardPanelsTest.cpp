// The currency screens behind the menu's "+" buttons: a rewarded video that completes pays once,
// refreshes the menu and closes the screen; one that is skipped pays nothing and leaves the
// screen up; either way the player is told in the selected language.

#include "../ui/ScreensFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
#include "game/economy/BrawnManager.h"
#include "game/economy/BrawnPanel.h"
#include "game/economy/GetCoinsPanel.h"
#include "game/locale/LanguageManager.h"
#include "game/ui/MainPanel.h"

namespace corvel::test {
namespace {

class RewardPanelsTest : public ScreensFixture {};

TEST_F(RewardPanelsTest, AVideoPaysOnceWhenWatchedAndNothingWhenSkipped) {
  const struct {
    const char* screen;
    bool watched;
    Language language;
    int coins, brawns;
    const char* menuText;  // the counter that the reward refreshes
    const char* alert;
  } cases[] = {
      {"GetCoinsPanel", true, Language::Chinese, 500, 10, "500", "恭喜成功领取500金币!"},
      {"GetCoinsPanel", true, Language::English, 500, 10, "500", "Congratulations on successfully get 500 coins!"},
      {"GetCoinsPanel", false, Language::Chinese, 0, 10, "0", "领取金币失败!"},
      {"GetCoinsPanel", false, Language::English, 0, 10, "0", "Failed to collect coins!"},
      {"BrawnPanel", true, Language::Chinese, 0, 12, "12/10", "恭喜成功领取2体力!"},
      {"BrawnPanel", true, Language::English, 0, 12, "12/10", "Congratulations on successfully get 2 brawns!"},
      {"BrawnPanel", false, Language::Chinese, 0, 10, "10/10", "领取体力失败!"},
      {"BrawnPanel", false, Language::English, 0, 10, "10/10", "Failed to collect brawns!"},
  };
  for (const auto& c : cases) {
    const bool coins = std::string(c.screen) == "GetCoinsPanel";
    SCOPED_TRACE(Str(c.screen, c.watched ? " watched " : " skipped ", c.alert));
    logs.clear();
    preferences->DeleteAll();
    BrawnManager::Instance() = BrawnManager{};
    LanguageManager::SetLanguageOverride(world, c.language);
    MainPanel* menu = ui().ShowPanel<MainPanel>();
    ASSERT_NE(menu, nullptr);
    Frames(1);
    (coins ? menu->coinsBtn : menu->brawnBtn)->Press();
    Frames(1);
    BasePanel* screen = ui().Live(c.screen);
    ASSERT_NE(screen, nullptr);
    Button* free = coins ? ui().GetPanel<GetCoinsPanel>()->freeBtn.Get() : ui().GetPanel<BrawnPanel>()->freeBtn.Get();
    // Asked twice before the host answers: the newer request is the one that pays.
    free->Press();
    free->Press();
    ASSERT_TRUE(host->Video().open);
    EXPECT_EQ(host->Video().placement, coins ? "Coins" : "GetBrawns");
    EXPECT_EQ(CountLogs("TestADShowVideo"), 2) << "sent with the test flag";
    if (c.watched) host->FinishVideo();
    else host->CloseVideo();
    Frames(1);
    // A stray second answer finds nothing waiting.
    ClientIdeMessage::Instance()->callMsg("ok");
    RealSeconds(0.6f);

    EXPECT_EQ(BrawnManager::Instance().Coins(), c.coins);
    EXPECT_EQ(BrawnManager::Instance().Brawns(), c.brawns);
    EXPECT_EQ(preferences->GetInt(coins ? "VoxaroCoins" : "VoxaroBrawns"), coins ? c.coins : c.brawns);
    EXPECT_EQ((coins ? menu->coins : menu->brawns)->text, c.menuText);
    EXPECT_EQ(ui().Live(c.screen) == nullptr, c.watched) << "a skipped video leaves the screen up to try again";
    ASSERT_FALSE(host->Toasts().empty());
    EXPECT_EQ(host->Toasts().back().text, c.alert);
    EXPECT_EQ(host->Toasts().size(), 1u);

    ui().HidePanel(c.screen);
    ui().HidePanel<MainPanel>();
    RealSeconds(3);  // the screens go, and the alert with them
  }
}

TEST_F(RewardPanelsTest, ClosingTheScreenAsksForNothing) {
  MainPanel* menu = ui().ShowPanel<MainPanel>();
  Frames(1);
  menu->brawnBtn->Press();
  Frames(1);
  ui().GetPanel<BrawnPanel>()->noBtn->Press();
  RealSeconds(0.6f);
  EXPECT_EQ(ui().GetPanel<BrawnPanel>(), nullptr);
  EXPECT_FALSE(host->Video().open);
  EXPECT_EQ(BrawnManager::Instance().Brawns(), 10);
}

}  // namespace
}  // namespace corvel::test
