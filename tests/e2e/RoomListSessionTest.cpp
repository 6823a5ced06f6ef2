// The menu's internet room list against a real corvel-matchmaker on 127.0.0.1: a device hosts a
// room through it; another opens the list page from its menu, which shows that room, and a click
// on the row takes that player through the relay into the host's lobby.

#include "support/MatchMakerProcess.h"
#include "support/SessionWorlds.h"

#include "engine/ui/Button.h"
#include "engine/ui/UIText.h"
#include "game/match/PlayerLobby.h"
#include "game/ui/GUIGameRoom.h"
#include "game/ui/GUIGameRoomLoader.h"
#include "game/ui/MainMenuManager.h"

namespace corvel::test {
namespace {

constexpr int kTestLevel = 3;

TEST(RoomListSessionTest, TheListShowsAHostedRoomAndItsRowJoinsIt) {
  MatchMakerProcess service;
  ASSERT_TRUE(service.Start());
  SessionWorlds worlds{Wire::Enet};
  Device& host = worlds.Add("host", "host-user", "Hana");
  Device& ben = worlds.Add("ben", "ben-user", "Ben");
  for (Device* d : {&host, &ben}) {
    d->Session().matchMakerAddress = "127.0.0.1";
    d->Session().matchMakerPort = service.Port();
  }
  host.Session().matchName = "Friday";
  host.In([&] { host.Session().HostGame(kTestLevel, true); });
  ASSERT_TRUE(worlds.Until([&] { return host.Session().currentMatchID != 0; }));

  // The menu's own page, opened the way the menu's button does.
  GUIGameRoomLoader* loader = ben.In([&]() -> GUIGameRoomLoader* {
    MainMenuManager* menu = MainMenuManager::menu();
    PanelInstance* page = menu ? menu->Find("FindGame") : nullptr;
    if (!page) return nullptr;
    menu->FindInternetGame();
    return page->GetComponentInChildren<GUIGameRoomLoader>(true);
  });
  ASSERT_NE(loader, nullptr) << "the menu scene has its page switcher and the room list among its pages";
  // The page asks as it starts.
  ASSERT_TRUE(worlds.Until([&] { return loader->RowCount() > 0; })) << loader->StatusText->text;
  EXPECT_FALSE(loader->IsRefreshing);
  ASSERT_EQ(loader->RowCount(), 1);
  EXPECT_EQ(loader->StatusText->text, "");
  auto* row = loader->Canvas->transform().GetChild(0)->gameObject().GetComponent<GUIGameRoom>();
  EXPECT_EQ(row->RoomName->text, "Friday Players 1/8");

  ben.In([&] { row->gameObject().GetComponent<Button>()->Press(); });
  ASSERT_TRUE(ben.Session().MatchSelected);
  EXPECT_EQ(ben.Session().MatchSelected->networkId, host.Session().currentMatchID);
  ASSERT_TRUE(worlds.Until([&] { return host.Session().GetLobbyPlayerCount() == 2 && ben.Session().LocalLobbyPlayer(); }));
  EXPECT_GT(ben.CountLogs("Menu select > Connect Game"), 0);
  EXPECT_GT(ben.CountLogs("Connected!"), 0);
}

}  // namespace
}  // namespace corvel::test
