// The purse against the wall clock: the first menu visit's grant, the time refill seen through
// the menu (count, clock text, timer), clocks that jump, damaged stored values, and spending.

#include "../ui/ScreensFixture.h"

#include "engine/core/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
#include "game/economy/BrawnManager.h"
#include "game/economy/BrawnPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/PausePanel.h"

namespace corvel::test {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr const char* kCoins = "VoxaroCoins";
constexpr const char* kBrawns = "VoxaroBrawns";
constexpr const char* kStamp = "VoxaroBrawnsTime";
constexpr const char* kFirst = "FirstVoxaroValue";

class BrawnManagerTest : public ScreensFixture {
protected:
  BrawnManagerTest() {
    WallClock::Of(world).SetSource([this] { return now; });
  }

  // A player who has been here before: `count` brawns, the last refill `ago` before now.
  void Returning(int count, milliseconds ago) {
    preferences->SetInt(kFirst, 1);
    preferences->SetInt(kBrawns, count);
    preferences->SetString(kStamp, WallClock::Format(now - ago));
  }

  MainPanel* Menu() {
    MainPanel* menu = ui().ShowPanel<MainPanel>();
    Frames(1);
    return menu;
  }

  BrawnManager& purse() { return BrawnManager::Instance(); }

  WallClock::LocalTime now = local_days{2026y / 12 / 26} + 11h + 52min + 53s + 250ms;
};

TEST_F(BrawnManagerTest, AFreshInstallShowsAFullStaminaBarAndNoCoins) {
  MainPanel* menu = Menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->brawns->text, "10/10");
  EXPECT_EQ(menu->coins->text, "0");
  EXPECT_FALSE(menu->brawnsTime->gameObject().ActiveSelf());
  EXPECT_EQ(preferences->GetInt(kBrawns), 10);
  EXPECT_EQ(preferences->GetInt(kFirst), 1);
  EXPECT_EQ(preferences->GetString(kStamp), WallClock::Format(now));

  // Only once: a spent brawn stays spent on the next visit.
  ui().HidePanel<MainPanel>();
  RealSeconds(0.6f);
  purse().SetBrawns(4);
  EXPECT_EQ(Menu()->brawns->text, "4/10");
}

TEST_F(BrawnManagerTest, TheMenuRefillsOneBrawnPerWholeFiveMinutesUpToTen) {
  const struct {
    const char* name;
    int brawns;
    milliseconds ago;
    int after;
    bool restarts;  // the clock starts again from now
    const char* clock;
  } cases[] = {
      {"full, five minutes", 10, 300s + 500ms, 10, true, "0:0"},
      {"nine, eleven minutes", 9, 11min, 10, true, "0:0"},
      {"eight, eleven minutes (660 / 300 = 2)", 8, 11min, 10, true, "0:0"},
      {"rewards above the ceiling", 12, 301s, 10, true, "0:0"},
      {"just short of a brawn", 7, 299s + 900ms, 7, false, "4:59"},
      {"exactly five minutes is not more", 7, 300s, 7, false, "5:0"},
      {"three brawns and the rest dropped", 3, 3 * 300s + 299s, 6, true, "0:0"},
      {"a year ahead", 0, 365 * 24h, 10, true, "0:0"},
      {"the clock set back an hour", 5, -1h, 5, true, "0:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Returning(c.brawns, c.ago);
    purse() = BrawnManager{};  // as a new run reads the store
    const std::string before = preferences->GetString(kStamp);
    MainPanel* menu = Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(purse().Brawns(), c.after);
    EXPECT_EQ(preferences->GetInt(kBrawns), c.after) << "stored at once";
    EXPECT_EQ(menu->brawns->text, Str(c.after, "/10"));
    EXPECT_EQ(menu->brawnsTime->text, c.clock);
    EXPECT_EQ(menu->brawnsTime->gameObject().ActiveSelf(), c.after < 10);
    EXPECT_EQ(preferences->GetString(kStamp), c.restarts ? WallClock::Format(now) : before);
    ui().HidePanel<MainPanel>();
    RealSeconds(0.6f);
  }
}

// Waiting in the menu: the clock counts up each frame, the count moves when a brawn is due, and a
// clock set back gives nothing then, nor more than the time that really passes after.
TEST_F(BrawnManagerTest, TheClockCountsWhileTheMenuIsUpAndIgnoresTimeGoingBack) {
  Returning(6, 0s);
  MainPanel* menu = Menu();
  now += 4min + 7s;
  Frames(1);
  EXPECT_EQ(menu->brawnsTime->text, "4:7");
  EXPECT_EQ(menu->brawns->text, "6/10");
  now += 60s;
  Frames(1);
  EXPECT_EQ(menu->brawns->text, "7/10");
  EXPECT_EQ(menu->brawnsTime->text, "0:0");

  now -= 1h;
  Frames(1);
  EXPECT_EQ(menu->brawns->text, "7/10");
  EXPECT_EQ(menu->brawnsTime->text, "0:0") << "no negative clock";
  now += 2min;
  Frames(1);
  EXPECT_EQ(menu->brawnsTime->text, "2:0") << "counted from when the clock went back";
  now += 3min + 1s;
  Frames(1);
  EXPECT_EQ(menu->brawns->text, "8/10") << "one brawn for five minutes, nothing for the hour";
}

TEST_F(BrawnManagerTest, AZeroCoinBalanceIsReadFromTheStoreOnEachAccess) {
  EXPECT_EQ(purse().Coins(), 0);
  preferences->SetInt(kCoins, 70);  // as another part of the game wrote it
  EXPECT_EQ(purse().Coins(), 70);
  purse().AddCoins(30);
  EXPECT_EQ(preferences->GetInt(kCoins), 100);
  EXPECT_TRUE(purse().DelCoins(100));
  EXPECT_FALSE(purse().DelCoins(1)) << "nothing to take";
  EXPECT_EQ(purse().Coins(), 0);
  EXPECT_EQ(preferences->GetInt(kCoins), 0);
  purse().AddCoins(INT_MAX);
  purse().AddCoins(5);
  EXPECT_EQ(purse().Coins(), INT_MAX) << "saturates rather than wrapping negative";
}

TEST_F(BrawnManagerTest, ADamagedStoredValueIsReportedOnceAndStartsAgain) {
  const struct {
    const char* key;
    bool text;  // written as text rather than as a negative number
  } cases[] = {{kCoins, true}, {kBrawns, true}, {kCoins, false}, {kBrawns, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Str(c.key, c.text ? " as text" : " negative"));
    logs.clear();
    purse() = BrawnManager{};
    if (c.text) preferences->SetString(c.key, "lots");
    else preferences->SetInt(c.key, -4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(c.key) == kCoins ? purse().Coins() : purse().Brawns(), 0);
    EXPECT_EQ(CountLogs(c.key, LogLevel::Warning), 1);
    EXPECT_EQ(preferences->GetInt(c.key, -1), 0) << "repaired in the store";
    EXPECT_EQ(CountLogs("lots"), 0) << "the value is not logged";
  }

  // An unreadable stamp, or a number where the text belongs: the clock starts again from now.
  for (const bool number : {false, true}) {
    logs.clear();
    Returning(5, 0s);
    if (number) preferences->SetInt(kStamp, 17);
    else preferences->SetString(kStamp, "26.12.2026 11:52");
    purse() = BrawnManager{};
    MainPanel* menu = Menu();
    EXPECT_EQ(menu->brawns->text, "5/10");
    EXPECT_EQ(menu->brawnsTime->text, "0:0");
    EXPECT_EQ(preferences->GetString(kStamp), WallClock::Format(now));
    EXPECT_EQ(CountLogs(kStamp, LogLevel::Warning), number ? 0 : 1);
    ui().HidePanel<MainPanel>();
    RealSeconds(0.6f);
  }
}

TEST_F(BrawnManagerTest, WithoutABrawnAMatchDoesNotStartAndTheBrawnScreenOpens) {
  assets["scenes/level.json"] = R"({"objects": [{"name": "Level"}]})";
  world.Scenes().LoadScene("level");
  Frames(1);
  int loads = 0;
  world.Scenes().sceneLoaded.Subscribe([&](Scene&, LoadSceneMode) { ++loads; });

  Returning(0, 0s);
  MainPanel* menu = Menu();
  menu->playModTwoBtn->Press();
  Frames(1);
  EXPECT_NE(ui().GetPanel<BrawnPanel>(), nullptr);
  EXPECT_NE(ui().GetPanel<MainPanel>(), nullptr) << "the menu stays";
  ui().HidePanel<BrawnPanel>();
  RealSeconds(0.6f);
  // One brawn, but this world cannot host a match: the menu stays and the brawn is not lost.
  purse().AddBrawns(1);
  menu->playModOneBtn->Press();
  Frames(1);
  EXPECT_EQ(ui().GetPanel<BrawnPanel>(), nullptr);
  EXPECT_NE(ui().GetPanel<MainPanel>(), nullptr);
  EXPECT_EQ(purse().Brawns(), 1);
  EXPECT_EQ(menu->brawns->text, "1/10");
  purse().SetBrawns(0);
  ui().HidePanel<MainPanel>();
  RealSeconds(0.6f);

  PausePanel* pause = ui().ShowPanel<PausePanel>();
  Frames(1);
  pause->restartBtn->Press();
  Frames(1);
  EXPECT_NE(ui().GetPanel<BrawnPanel>(), nullptr);
  EXPECT_NE(ui().GetPanel<PausePanel>(), nullptr);
  EXPECT_FLOAT_EQ(world.Time().TimeScale(), 1.0f) << "a restart sets time going first, paid for or not";
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(purse().Brawns(), 0);

  // With one, the restart costs it and the level starts over.
  purse().AddBrawns(1);
  pause->restartBtn->Press();
  Frames(1);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(purse().Brawns(), 0);
  EXPECT_EQ(preferences->GetInt(kBrawns, -1), 0);
}

}  // namespace
}  // namespace corvel::test
