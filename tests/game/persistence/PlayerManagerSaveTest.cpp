// The player manager loads this device's character when it finds it and saves it every few
// seconds while it lives, locally or on the host as set.

#include "SaveWorld.h"

#include "game/match/PlayerManager.h"

namespace corvel::test {
namespace {

TEST(PlayerManagerSaveTest, TheFoundCharacterIsLoadedOnceAndSavedEverySaveInterval) {
  SaveSession w;
  w.s.net.managerJson += R"(, {"type": "PlayerManager", "SaveInterval": 1})";
  w.Start(0);
  const std::string key = "host-user_nettest_K_Tom";
  w.HostStore().SetString("ITEM_" + key, "CV2,|1,|9,|-1,");
  w.HostStore().SetString("POS" + key, "4,0,5");
  w.HostStore().SetInt("HEALTH" + key, 70);
  CharacterSystem* hero = w.s.Spawn("templates/test/starter_survivor.json", -1, {0, 0, 0});
  ItemSession::In(w.host(), [&] {
    hero->UserID = "host-user";
    hero->CharacterKey = "K";
    hero->UserName = "Tom";
    hero->NetID = 1;  // this device's own character
    ItemSession::Game(w.host()).UserName = "Tom";
    ItemSession::Game(w.host()).IsPlaying = true;
  });
  ASSERT_TRUE(w.s.net.Until([&] { return hero->inventory->GetItemDataText() == "CV2,|1,|9,|-1,"; }, 30));
  EXPECT_EQ(hero->transform().Position(), Vector3(4, 0, 5));
  EXPECT_EQ(hero->HP.Get(), 70);

  ItemSession::In(w.host(), [&] { hero->HP = 33; });
  const uint64_t commits = w.HostStore().Commits();
  w.s.net.Frames(150);
  EXPECT_EQ(w.HostStore().GetInt("HEALTH" + key), 33);
  EXPECT_EQ(w.HostStore().GetString("ITEM_" + key), "CV2,|1,|9,|-1,") << "loaded once, not again";
  EXPECT_GE(w.HostStore().Commits() - commits, 2u);
  EXPECT_LE(w.HostStore().Commits() - commits, 3u) << "one commit a second";
}

}  // namespace
}  // namespace corvel::test
