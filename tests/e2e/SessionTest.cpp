// A whole session with three devices running the shipped assets: lobby, ready, countdown, the
// switch to the test level, the gameplay manager, every character spawned and claimed, the
// player list, a kill, chat, a client leaving and a client kicked back to the menu.

#include "support/SessionWorlds.h"

#include <set>

#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkServer.h"
#include "game/characters/CharacterSystem.h"
#include "game/core/ServerLog.h"
#include "game/match/ChatLog.h"
#include "game/match/GameLobby.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayerConnector.h"
#include "game/match/PlayerLobby.h"
#include "game/match/PlayerManager.h"
#include "game/match/PlayersManager.h"

namespace corvel::test {
namespace {

// The build index passed to HostGame; the tests below expect it to bring up the scene named
// "testlevel".
constexpr int kTestLevel = 3;

// Runs the same session over both wires. The steps build on each other: HostAndJoin fills the
// device pointers and the lobby, ReadyAndStart moves the devices to the level, and
// UntilEveryoneHasACharacter makes Own() usable without a null check. Calls that act on a device's
// game go through Device::In, while many plain reads are made directly.
class SessionTest : public ::testing::TestWithParam<Wire> {
protected:
  SessionTest() : worlds(GetParam()) {}

  // The host must be in its own lobby before the others join, because its port is read from the
  // running server and handed to the two clients.
  void HostAndJoin() {
    host = &worlds.Add("host", "host-user", "Hana");
    ben = &worlds.Add("ben", "ben-user", "Ben");
    cleo = &worlds.Add("cleo", "cleo-user", "Cleo");
    host->In([&] { host->Session().HostGame(kTestLevel, false); });
    ASSERT_TRUE(worlds.Until([&] { return LobbyCount(*host) == 1; }));
    const int port = worlds.PortOf(*host);
    for (Device* d : {ben, cleo}) {
      // JoinGame connects with the session's port, so the port has to be set first.
      d->Session().networkPort = port;
      d->In([&] { d->Session().JoinGame(); });
    }
    // The host counting three rows is not enough: each client must also have found its own row, as
    // its ready step comes next.
    ASSERT_TRUE(worlds.Until([&] { return LobbyCount(*host) == 3 && OwnLobbyPlayer(*ben) && OwnLobbyPlayer(*cleo); }));
  }
  // Only Ben and Cleo press ready. The host's row becomes ready without a call here, and AllReady
  // still checks it along with the others.
  void ReadyAndStart() {
    for (Device* d : {ben, cleo}) d->In([&] { GameLobby::instance()->GetReady(); });
    ASSERT_TRUE(worlds.Until([&] { return AllReady(*host); }));
    bool started = false;
    // The flag is read in the same In call as StartMatch, so the check sees the immediate effect
    // of the start and not a later frame's.
    host->In([&] { GameLobby::instance()->StartMatch(); started = host->Session().startingServer; });
    ASSERT_TRUE(started);
    ASSERT_TRUE(worlds.Until([&] {
      for (Device* d : All())
        if (d->Scene() != "testlevel") return false;
      return true;
    }));
  }
  // Every device's own character claimed: it is the connection's player object on the server.
  void UntilEveryoneHasACharacter() {
    // A device passes when it has its own character, holds authority over it and sees all three
    // characters. The null check comes first because Own() is null until the character is claimed.
    // Spawning and claiming get a larger limit than the default wait.
    ASSERT_TRUE(worlds.Until(
        [&] {
          for (Device* d : All())
            if (!Own(*d) || !Own(*d)->HasAuthority() || Characters(*d).size() != 3) return false;
          return true;
        },
        900));
  }
  void PlayToLevel() {
    HostAndJoin();
    ReadyAndStart();
    UntilEveryoneHasACharacter();
  }

  std::vector<Device*> All() { return {host, ben, cleo}; }
  static int LobbyCount(Device& d) { return d.Session().GetLobbyPlayerCount(); }
  // Null while the device has no lobby row of its own, which lets the waits use the result as a
  // condition.
  static PlayerLobby* OwnLobbyPlayer(Device& d) {
    return dynamic_cast<PlayerLobby*>(d.Session().LocalLobbyPlayer());
  }
  // Empty slots are skipped, so a lobby with no players would count as ready; the callers first
  // wait until three have joined.
  static bool AllReady(Device& d) {
    for (const auto& slot : d.Session().lobbySlots)
      if (slot && !slot->readyToBegin.Get()) return false;
    return true;
  }
  static CharacterSystem* Own(Device& d) {
    PlayerManager* players = d.Registry().playerManager.Get();
    return players ? players->PlayingCharacter.Get() : nullptr;
  }
  static std::vector<CharacterSystem*> Characters(Device& d) { return d.world->FindObjectsOfType<CharacterSystem>(); }
  // Finds a user's character as the given device sees it. Null means that this device has no such
  // character, which is how the leaving check knows it has gone.
  static CharacterSystem* OnDevice(Device& d, const std::string& user) {
    for (CharacterSystem* c : Characters(d))
      if (c->UserID.Get() == user) return c;
    return nullptr;
  }
  // Null until the gameplay manager exists on this device, so the waits test it before reading the
  // list.
  static PlayersManager* Players(Device& d) {
    NetworkGameplayManager* gameplay = d.Registry().NetworkGameplay.Get();
    return gameplay ? gameplay->playersManager.Get() : nullptr;
  }
  // Matches part of a line, and answers false while the device has no log overlay.
  static bool ServerLogHas(Device& d, std::string_view text) {
    return d.In([&] {
      ServerLog* overlay = ServerLog::instance();
      if (!overlay) return false;
      for (const std::string& line : overlay->Lines())
        if (line.find(text) != std::string::npos) return true;
      return false;
    });
  }

  // Owns the three devices; the pointers below refer to what Add returned, so they are valid only
  // as long as this member lives.
  SessionWorlds worlds;
  Device* host = nullptr;
  Device* ben = nullptr;
  Device* cleo = nullptr;
};

// Goes through the steps by hand instead of calling PlayToLevel, so that it can check the state
// between them.
TEST_P(SessionTest, FromTheLobbyToPlayingInTheLevel) {
  HostAndJoin();
  EXPECT_FALSE(host->In([&] { return host->Session().StartServerGame(); })) << "nobody but the host is ready";
  // One refused start with two joined players not ready leaves two lines.
  EXPECT_EQ(host->CountLogs("Can't Start!, Someone is not ready"), 2);

  for (Device* d : {ben, cleo}) d->In([&] { GameLobby::instance()->GetReady(); });
  ASSERT_TRUE(worlds.Until([&] { return AllReady(*host); }));
  // The host knowing that Ben is ready says nothing about the text on Ben's own device, so that is
  // waited for separately.
  EXPECT_TRUE(worlds.Until([&] { return OwnLobbyPlayer(*ben)->Status == "Ready"; }, 60)) << "the row shows it";
  host->In([&] { GameLobby::instance()->StartMatch(); });
  ASSERT_TRUE(host->Session().startingServer);
  worlds.Frames(10);
  // Read after ten frames of countdown. No frame runs between this and the second reading, so the
  // two floats can be compared exactly; a restarted countdown would show a different value.
  const float left = host->Session().CountdownRemaining();
  EXPECT_TRUE(host->In([&] { return host->Session().StartServerGame(); })) << "a second start during the countdown";
  EXPECT_EQ(host->Session().CountdownRemaining(), left) << "runs no second countdown";
  EXPECT_TRUE(ServerLogHas(*host, "Starting match..0"));

  ASSERT_TRUE(worlds.Until([&] {
    for (Device* d : All())
      if (d->Scene() != "testlevel") return false;
    return true;
  }));
  // Asks for exactly one line on each device, so a match that began twice would fail as well.
  EXPECT_TRUE(worlds.Until([&] {
    for (Device* d : All())
      if (d->CountLogs("Game is begin..") != 1) return false;
    return true;
  }, 5));
  EXPECT_EQ(host->CountLogs("进入游戏testlevel"), 1);
  ASSERT_TRUE(worlds.Until([&] { return ServerLogHas(*host, "Setup gameplay :: Gameplay"); }, 10));
  EXPECT_TRUE(ServerLogHas(*host, "spawn all players object count = 3"));

  UntilEveryoneHasACharacter();
  // The ids are taken from each player's own device and looked up in the host's log, which ties
  // the server's authorization to the character that the player really holds.
  for (int netID : {Own(*host)->NetID.Get(), Own(*ben)->NetID.Get(), Own(*cleo)->NetID.Get()})
    EXPECT_EQ(host->CountLogs(Str("Player Authorized ", netID)), 1);
  // A set drops duplicates: ids 1, 2 and 2 would leave a size of 2 and fail the check for three
  // below.
  std::set<int> ids;
  for (Device* d : All()) {
    SCOPED_TRACE(d->world->Name());
    EXPECT_TRUE(Own(*d)->IsMine);
    EXPECT_EQ(Own(*d)->UserID.Get(), d->Game().UserID);
    EXPECT_EQ(Own(*d)->NetID.Get(), d->Game().PlayerNetID);
    ids.insert(d->Game().PlayerNetID);
    EXPECT_EQ(d->world->FindObjectsOfType<PlayerConnector>().size(), 0u) << "every connector is gone";
  }
  EXPECT_EQ(ids.size(), 3u) << "three players, three network ids";
  // An honest session costs the host no warning at all.
  EXPECT_EQ(host->CountLogsAtLeast(LogLevel::Warning), 0);
  // Nobody starts inside anybody else.
  const Vector3 places[] = {Own(*host)->transform().Position(), Own(*ben)->transform().Position(),
                            Own(*cleo)->transform().Position()};
  // Compares each pair once: 0 with 1, 0 with 2, and 1 with 2.
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = i + 1; j < 3; ++j) EXPECT_GE((places[i] - places[j]).Magnitude(), 0.9f) << i << " and " << j;

  // The same list on every device, with every player's name.
  ASSERT_TRUE(worlds.Until([&] {
    // The host comes first in All(), so its own null check has passed before its list is read for
    // comparison with the clients'.
    for (Device* d : All())
      if (!Players(*d) || Players(*d)->PlayersData.Get() != Players(*host)->PlayersData.Get()) return false;
    // Equal lists could still be incomplete on all three devices, so the host's must also hold
    // three players.
    return Players(*host)->PlayerList.size() == 3;
  }));
  for (const char* name : {"Hana", "Ben", "Cleo"})
    EXPECT_NE(Players(*host)->PlayersData.Get().find(name), std::string::npos) << Players(*host)->PlayersData.Get();
}

// The order matters: Cleo leaves before the kick, so that Ben's is the one remote connection left
// for the host to find.
TEST_P(SessionTest, AKillChatLeavingAndKicking) {
  PlayToLevel();
  // Both ids are saved now because Cleo's is still needed after her character has been removed.
  const int benID = Own(*ben)->NetID;
  const int cleoID = Own(*cleo)->NetID;

  // Cleo shoots Ben: the server's damage rule kills him, the score reaches every list.
  host->In([&] {
    host->Game().IsBattleStart = true;  // no one is hurt before the battle starts
    // The host's copy of Ben's character is the one hit, since damage is decided on the server;
    // the clients learn of it through the replicated state.
    CharacterSystem* victim = OnDevice(*host, "ben-user");
    victim->ApplyDamage(255, {0, 0, 1}, cleoID, 0);
  });
  // One kill must show as a score of 1 for Cleo and one death for Ben on all three devices.
  ASSERT_TRUE(worlds.Until([&] {
    for (Device* d : All()) {
      PlayersManager* list = Players(*d);
      if (!list || list->GetPlayerData(cleoID).Score != 1 || list->GetPlayerData(benID).Dead != 1) return false;
    }
    return true;
  }));
  EXPECT_FALSE(Own(*ben)->IsAlive);

  // Chat goes through the server to everyone.
  ben->In([&] { Own(*ben)->CmdSendMessage("hello from Ben"); });
  ASSERT_TRUE(worlds.Until([&] {
    for (Device* d : All()) {
      NetworkGameplayManager* gameplay = d->Registry().NetworkGameplay.Get();
      if (!gameplay || !gameplay->chatLog || gameplay->chatLog->Log.find("hello from Ben") == std::string::npos)
        return false;
    }
    return true;
  }));

  // Cleo quits the match (the game's way out, which disconnects): her
  // character and her line go.
  cleo->In([&] { cleo->Game().QuitGame(); });
  // Checked before another frame runs: quitting ends the client connection at once, while the
  // return to the menu is waited for below.
  EXPECT_FALSE(cleo->Session().IsClientActive());
  // Cleo's device is left out because it is no longer in the match.
  ASSERT_TRUE(worlds.Until([&] {
    for (Device* d : {host, ben})
      if (Players(*d)->PlayersData.Get().find("Cleo") != std::string::npos || OnDevice(*d, "cleo-user")) return false;
    return true;
  }));
  EXPECT_EQ(host->CountLogs(Str(cleoID, " Removed")), 1);
  EXPECT_TRUE(worlds.Until([&] { return cleo->Scene() == "mainmenu"; }));

  // The host kicks Ben: he is told so and is back in the menu.
  host->In([&] {
    net::NetworkConnection* benConn = nullptr;
    // The host's own connection is local and is passed over. The loop keeps the last remote one,
    // which is Ben's only because Cleo's departure was waited for above.
    for (net::NetworkConnection* conn : host->Session().Server().Connections())
      if (!conn->IsLocal()) benConn = conn;
    // A failure here leaves only the lambda, not the test; ASSERT_NE needs a function that returns
    // nothing, which this lambda is.
    ASSERT_NE(benConn, nullptr);
    host->Session().KickPlayer(*benConn);
  });
  ASSERT_TRUE(worlds.Until([&] { return ben->Scene() == "mainmenu" && !ben->Session().IsClientActive(); }));
  EXPECT_EQ(ben->CountLogs("Kicked by Server"), 1);
  // The kick also clears the player's network id back to -1.
  EXPECT_EQ(ben->Game().PlayerNetID, -1);
}

// Registers each test once per wire, with the wire's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Wires, SessionTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::Enet ? "Enet" : "InProcess"; });

}  // namespace
}  // namespace corvel::test
