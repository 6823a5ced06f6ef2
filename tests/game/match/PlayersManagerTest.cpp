// The player list: the one text the server writes, how every client (and the host itself)
// rebuilds its lists from it, and the server's edits of the list.

#include "MatchNet.h"

namespace corvel::test {
namespace {

constexpr const char* kExample = "3,5,|A,B,|2,0,|0,1,|Ann,Bob,|A,B,";

class PlayersManagerTest : public MatchTest {
protected:
  void SetUp() override {
    Start(2);
    host = SpawnGameplay();
  }
  PlayersManager& HostList() { return *host->playersManager; }
  // Waits (the list goes out at most once a second) until every device holds the host's text.
  bool Synced() {
    return net.Until([&] {
      for (Peer* p : Clients())
        if (Players(*p).PlayersData.Get() != HostList().PlayersData.Get()) return false;
      return true;
    });
  }
  void ExpectEveryDeviceHolds(const std::vector<PlayerData>& players, const std::vector<std::string>& teams) {
    for (Peer* p : Peers()) {
      SCOPED_TRACE(p->world->Name());
      EXPECT_EQ(Players(*p).PlayerList, players);
      EXPECT_EQ(Players(*p).TeamsList, teams);
    }
  }

  NetworkGameplayManager* host = nullptr;
};

TEST_F(PlayersManagerTest, TheListTravelsAsOneTextAndEveryDeviceRebuildsItFromThere) {
  OnHost([&] {
    HostList().PlayerList = {{3, 2, "A", 0, "Ann"}, {-1, 9, "C", 9, "Bot"}, {5, 0, "B", 1, "Bob"}};
    HostList().TeamsList = {"A", "B"};
    HostList().rewritePlayersData();
  });
  EXPECT_EQ(HostList().PlayersData.Get(), kExample) << "entries with ID -1 are left out";
  ASSERT_TRUE(Synced());
  // The empty item after the last comma of the team part is a team name too, on the host as well.
  ExpectEveryDeviceHolds({{3, 2, "A", 0, "Ann"}, {5, 0, "B", 1, "Bob"}}, {"A", "B", ""});

  // A client that joins later gets the text without a change and reads it when it starts.
  const size_t late = net.AddClient();
  ASSERT_TRUE(net.Until([&] {
    NetworkGameplayManager* gameplay = Gameplay(net.Client(late));
    return gameplay && gameplay->playersManager->PlayerList.size() == 2;
  }));
  EXPECT_EQ(Players(net.Client(late)).PlayerList, HostList().PlayerList);
}

TEST_F(PlayersManagerTest, ReadingATextReplacesBothListsAndToleratesMalformedParts) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<PlayerData> players;
    std::vector<std::string> teams;
  } cases[] = {
      {"the example", kExample, {{3, 2, "A", 0, "Ann"}, {5, 0, "B", 1, "Bob"}}, {"A", "B", ""}},
      {"empty text", "", {}, {}},
      {"five parts", "3,|A,|1,|0,|Ann,", {}, {}},
      {"five bars and nothing else", "|||||", {}, {""}},
      {"parts after the sixth are ignored", "3,|A,|1,|0,|Ann,|A,|7,|x", {{3, 1, "A", 0, "Ann"}}, {"A", ""}},
      {"empty ids are skipped", ",4,,|X,A,Y,|1,2,3,|4,5,6,|P,Q,R,|", {{4, 2, "A", 5, "Q"}}, {""}},
      {"what is not a whole number reads 0", "x,6,7,|A,B,C,|y,2.5,99999999999,|z,1,-2,|Ann,Bob,Cy,|",
       {{0, 0, "A", 0, "Ann"}, {6, 0, "B", 1, "Bob"}, {7, 0, "C", -2, "Cy"}}, {""}},
      {"parts shorter than the ids", "3,5,|A,|1,|,|Ann,|", {{3, 1, "A", 0, "Ann"}, {5, 0, "", 0, ""}}, {""}},
      {"duplicate team names are kept once", "1,2,|A,A,|0,0,|0,0,|a,b,|A,A,B,", {{1, 0, "A", 0, "a"}, {2, 0, "A", 0, "b"}},
       {"A", "B", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written as the server writes it: the host reads it at once, the clients when it arrives.
    OnHost([&] { HostList().PlayersData = c.text; });
    ASSERT_TRUE(Synced());
    ExpectEveryDeviceHolds(c.players, c.teams);
  }
}

TEST_F(PlayersManagerTest, TheServersEditsOfTheList) {
  OnHost([&] {
    HostList().UpdatePlayerInfo(3, 7, 1, "Ann", "A", "key", true);
    HostList().UpdatePlayerInfo(5, 0, 0, "Bob", "B", "key", true);
    HostList().AddScore(3, 2, 0);
    HostList().AddScore(5, 0, 1);
    HostList().AddScore(8, 4, 4);  // unknown: nothing
  });
  ASSERT_TRUE(Synced());
  // The score argument is not kept: a player's score starts at 0 whatever it says.
  ExpectEveryDeviceHolds({{3, 2, "A", 1, "Ann"}, {5, 0, "B", 1, "Bob"}}, {"A", "", "B"});
  EXPECT_EQ(HostList().GetPlayerData(5), (PlayerData{5, 0, "B", 1, "Bob"}));
  EXPECT_EQ(HostList().GetPlayerData(8), PlayerData{}) << "an unknown id gives the empty record";

  // Telling again replaces the entry (and resets its score) without adding one.
  OnHost([&] { HostList().UpdatePlayerInfo(3, 0, 4, "Anna", "B", "key", true); });
  ASSERT_TRUE(Synced());
  ExpectEveryDeviceHolds({{3, 0, "B", 4, "Anna"}, {5, 0, "B", 1, "Bob"}}, {"A", "", "B"});

  OnHost([&] { HostList().RemovePlayer(3); });
  ASSERT_TRUE(Synced());
  ExpectEveryDeviceHolds({{5, 0, "B", 1, "Bob"}}, {"A", "", "B"});
  EXPECT_EQ(net.Host().CountLogs("3 Removed"), 1);
}

TEST_F(PlayersManagerTest, OfTwoEntriesWithOneIdOnlyTheFirstChanges) {
  // Such a list only exists on a server that has not written it yet.
  OnHost([&] {
    HostList().PlayerList = {{4, 0, "A", 0, "first"}, {4, 0, "A", 0, "second"}};
    HostList().AddScore(4, 1, 2);
  });
  ASSERT_TRUE(Synced());
  ExpectEveryDeviceHolds({{4, 1, "A", 2, "first"}, {4, 0, "A", 0, "second"}}, {""});
  OnHost([&] { HostList().UpdatePlayerInfo(4, 0, 0, "renamed", "A", "", true); });
  ASSERT_TRUE(Synced());
  ExpectEveryDeviceHolds({{4, 0, "A", 0, "renamed"}, {4, 0, "A", 0, "second"}}, {"", "A"});
  OnHost([&] { HostList().RemovePlayer(4); });
  ASSERT_TRUE(Synced());
  ExpectEveryDeviceHolds({{4, 0, "A", 0, "second"}}, {"", "A"});
}

}  // namespace
}  // namespace corvel::test
