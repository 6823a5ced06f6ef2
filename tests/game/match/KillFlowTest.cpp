// From a killing blow to the counts and the kill feed: the death hooks of human and player
// characters, the score keeper's command and call, the killed player's rank, and the player list
// losing a character that goes.

#include "MatchNet.h"

#include "game/locale/LanguageChoice.h"
#include "game/match/ScoreManager.h"

namespace corvel::test {
namespace {

constexpr int kAnn = 3;
constexpr int kBob = 5;

class KillFlowTest : public MatchTest {
protected:
  void SetUp() override {
    Start(2);
    host = SpawnGameplay();
    // Ann plays on client 0 and has two kills; Bob plays on client 1.
    OnHost([&] {
      host->playersManager->UpdatePlayerInfo(kAnn, 0, 0, "Ann", "A", "", true);
      host->playersManager->UpdatePlayerInfo(kBob, 0, 0, "Bob", "B", "", true);
      host->playersManager->AddScore(kAnn, 2, 0);
    });
    Game(net.Host()).PlayerNetID = 1;
    Game(net.Client(0)).PlayerNetID = kAnn;
    Game(net.Client(1)).PlayerNetID = kBob;
  }
  // Deals a killing blow from `attacker` on the host and lets the news reach every device.
  void Kill(HumanCharacter& victim, int attacker) {
    Hit(victim, 255, attacker);
    net.Frames(10);
  }
  static PlayerData Entry(Peer& peer, int id) { return Players(peer).GetPlayerData(id); }

  NetworkGameplayManager* host = nullptr;
};

TEST_F(KillFlowTest, APlayerKilledByAPlayerCountsEverywhereAndTellsBothOfThem) {
  HumanCharacter* bob = SpawnCharacter("templates/player.json", kBob, "user-1", 1);
  Kill(*bob, kAnn);

  for (Peer* p : Peers()) {
    SCOPED_TRACE(p->world->Name());
    EXPECT_EQ(Entry(*p, kAnn).Score, 3);
    EXPECT_EQ(Entry(*p, kAnn).Dead, 0);
    EXPECT_EQ(Entry(*p, kBob).Score, 0);
    EXPECT_EQ(Entry(*p, kBob).Dead, 1);
    EXPECT_EQ(Feed(*p), (std::vector<KillBadgeText>{{"Ann(3)", "Bob", "Kill"}}));
  }
  // The pop-up on the killer's device only.
  KillFeedPopup& popup = Popup(net.Client(0));
  EXPECT_EQ(popup.shown, 1);
  EXPECT_EQ(popup.lastVictim + "|" + popup.lastKiller + "|" + popup.lastKillType, "Bob|Ann|Kill");
  EXPECT_EQ(popup.lastKillCount, 3);
  EXPECT_EQ(Popup(net.Host()).shown + Popup(net.Client(1)).shown, 0);

  // Only the victim's device hears that it lost, ranked behind nobody (no one counts the living
  // outside battle royale).
  EXPECT_EQ(net.Client(1).CountLogs("*** You got kill at rank 1"), 1);
  EXPECT_EQ(Gameplay(net.Client(1))->EndgameRanked, 1);
  EXPECT_TRUE(Hud(net.Client(1)).IsPageOpen("Lose"));
  for (Peer* p : {&net.Host(), &net.Client(0)}) {
    EXPECT_EQ(p->CountLogs("You got kill"), 0);
    EXPECT_FALSE(Hud(*p).IsPageOpen("Lose"));
  }
}

TEST_F(KillFlowTest, TheRankIsOneBehindThoseCountedAlive) {
  OnHost([&] { host->PlayersAlive = 2; });
  HumanCharacter* bob = SpawnCharacter("templates/player.json", kBob, "user-1", 1);
  Kill(*bob, kAnn);
  EXPECT_EQ(net.Client(1).CountLogs("*** You got kill at rank 3"), 1);
  EXPECT_EQ(Gameplay(net.Client(1))->EndgameRanked, 3);
}

TEST_F(KillFlowTest, BotsAndStrangersCountNothingOfTheirOwnAndShowByPlaceholderNames) {
  struct Case {
    const char* name;
    const char* victimTemplate;
    int victim;
    int attacker;
    KillBadgeText line;
    int annScore, annDead, bobDead;
    bool annPopup;
  } cases[] = {
      {"a bot kills Bob", "templates/player.json", kBob, -1, {"Bot(0)", "Bob", "Kill"}, 2, 0, 1, false},
      {"Ann kills a bot", "templates/bot.json", -1, kAnn, {"Ann(3)", "Bot", "Kill"}, 3, 0, 0, true},
      {"a stranger kills Bob", "templates/player.json", kBob, 8, {"N/A(0)", "Bob", "Kill"}, 2, 0, 1, false},
      {"Ann kills a stranger", "templates/player.json", 8, kAnn, {"Ann(3)", "N/A", "Kill"}, 3, 0, 0, true},
      {"Ann kills herself", "templates/player.json", kAnn, kAnn, {"Ann(3)", "Ann", "Kill"}, 3, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh list and feed for each kill.
    OnHost([&] {
      host->playersManager->PlayerList = {{kAnn, 2, "A", 0, "Ann"}, {kBob, 0, "B", 0, "Bob"}};
      host->playersManager->rewritePlayersData();
    });
    net.Frames(70);
    for (Peer* p : Peers()) Feed(*p).clear();
    const int popupsBefore = Popup(net.Client(0)).shown;

    HumanCharacter* victim = SpawnCharacter(c.victimTemplate, c.victim, "");
    Kill(*victim, c.attacker);
    for (Peer* p : Peers()) {
      SCOPED_TRACE(p->world->Name());
      EXPECT_EQ(Entry(*p, kAnn).Score, c.annScore);
      EXPECT_EQ(Entry(*p, kAnn).Dead, c.annDead);
      EXPECT_EQ(Entry(*p, kBob).Dead, c.bobDead);
      EXPECT_EQ(Feed(*p), std::vector<KillBadgeText>{c.line});
    }
    EXPECT_EQ(Popup(net.Client(0)).shown - popupsBefore, c.annPopup ? 1 : 0);
    // Nobody owns these characters: no device hears of its rank.
    for (Peer* p : Peers()) EXPECT_EQ(p->CountLogs("You got kill"), 0);
  }
}

TEST_F(KillFlowTest, TheKillWordFollowsEachDevicesLanguage) {
  net.Client(1).world->Service<LanguageChoice>().chinese = true;
  HumanCharacter* bob = SpawnCharacter("templates/player.json", kBob, "user-1", 1);
  Kill(*bob, kAnn);
  EXPECT_EQ(Feed(net.Client(0)), (std::vector<KillBadgeText>{{"Ann(3)", "Bob", "Kill"}}));
  EXPECT_EQ(Feed(net.Client(1)), (std::vector<KillBadgeText>{{"Ann(3)", "Bob", " 击败 "}}));
}

TEST_F(KillFlowTest, WithoutAScoreKeeperADeathIsNotCounted) {
  OnHost([&] { host->scoreManager = nullptr; });
  HumanCharacter* bob = SpawnCharacter("templates/player.json", kBob, "user-1", 1);
  Kill(*bob, kAnn);
  EXPECT_EQ(Entry(net.Host(), kBob).Dead, 0);
  EXPECT_EQ(Entry(net.Host(), kAnn).Score, 2);
  EXPECT_TRUE(Feed(net.Client(0)).empty());
  EXPECT_EQ(net.Client(1).CountLogs("You got kill"), 0);
}

TEST_F(KillFlowTest, APlayersCharacterLeavesTheListWhenItGoes) {
  HumanCharacter* bob = SpawnCharacter("templates/mortal.json", kBob, "user-1", 1);
  HumanCharacter* bot = SpawnCharacter("templates/bot.json", -1, "");
  const net::NetId bobId = bob->netId();
  Kill(*bob, kAnn);
  Kill(*bot, kAnn);
  EXPECT_EQ(Entry(net.Host(), kBob).Dead, 1) << "still listed while the body lies there";

  net.Frames(3 * 60 + 70);  // the destroy delay, then the next send of the list
  for (Peer* p : Peers()) {
    SCOPED_TRACE(p->world->Name());
    EXPECT_EQ(On<HumanCharacter>(*p, bobId), nullptr);
    EXPECT_EQ(Players(*p).PlayerList, (std::vector<PlayerData>{{kAnn, 4, "A", 0, "Ann"}}));
  }
  EXPECT_EQ(net.Host().CountLogs("5 Removed"), 1);
  EXPECT_EQ(net.Host().CountLogs("Removed"), 1) << "a bot is not in the list";
  for (Peer* p : Clients()) EXPECT_EQ(p->CountLogs("Removed"), 0) << "clients only read the list";
}

TEST_F(KillFlowTest, ScoreOperationsOffTheServerOrWithoutAListDoNothing) {
  // A client's copy of the score keeper asks nothing of anyone.
  ScoreManager& client = *Gameplay(net.Client(0))->scoreManager;
  {
    World::Scope scope(*net.Client(0).world);
    client.UpdateScore(kAnn, kBob, 1);
    client.AddScore(1, kAnn);
    client.AddDead(1, kBob);
  }
  net.Frames(70);
  EXPECT_EQ(Entry(net.Host(), kAnn), (PlayerData{kAnn, 2, "A", 0, "Ann"}));
  EXPECT_EQ(Entry(net.Host(), kBob), (PlayerData{kBob, 0, "B", 0, "Bob"}));
  EXPECT_TRUE(Feed(net.Client(0)).empty());

  // The server's own, with and without the list: animals' deaths and kills go through these.
  PlayersManager& list = *host->playersManager;
  OnHost([&] {
    host->scoreManager->AddScore(2, kAnn);
    host->scoreManager->AddDead(3, kBob);
    host->playersManager = nullptr;
    host->scoreManager->AddScore(5, kAnn);
    host->scoreManager->UpdateScore(kAnn, kBob, 1);
  });
  net.Frames(10);
  EXPECT_EQ(list.GetPlayerData(kAnn).Score, 4);
  EXPECT_EQ(list.GetPlayerData(kBob).Dead, 3);
  EXPECT_TRUE(Feed(net.Host()).empty()) << "the kill feed needs the list for its names";
}

}  // namespace
}  // namespace corvel::test
