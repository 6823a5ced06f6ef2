// The hostile-client suite: a host (Hana), an honest player (Ben) and a rogue (Cleo, who joins
// without an identity of her own) play the test level over the in-process network and over ENet
// on 127.0.0.1. Each case of RogueCases() (tests/support/RogueClient.cpp; every new command adds
// its lines there) is fired by the rogue; then the server must still be up, Ben still connected,
// and nothing Hana or Ben see changed: the player list, every character's identity, hit points,
// team, state and place, the lobby rows, the chat; the names the server keeps stay clean; and the
// host's log says so in a few lines, not one per message.

#include "LobbySession.h"

#include <cmath>
#include <sstream>

#include "engine/net/NetworkClient.h"
#include "engine/physics/Rigidbody.h"
#include "game/match/ChatLog.h"
#include "game/core/PlayerText.h"
#include "game/items/CharacterInventory.h"
#include "game/items/ItemData.h"
#include "game/items/ObjectPlacing.h"
#include "support/ForgedConnects.h"
#include "support/RogueClient.h"

namespace corvel::test {
namespace {

constexpr int kMaxHostLinesPerCase = 20;

struct CharacterView {
  net::NetId id = 0;
  Vector3 position;
  std::string text;  // everything else about it
};

// What one honest device sees.
struct View {
  std::string players;  // the player list, without the rogue's own entry
  size_t playerCount = 0;
  std::vector<CharacterView> characters;
  std::string rows;
  std::string chat;
};

std::string Describe(const PlayerData& p) {
  return Str(p.ID, " '", p.Name, "' team '", p.Team, "' score ", p.Score, " dead ", p.Dead);
}

bool CleanName(const std::string& name) {
  if (name.size() > kMaxPlayerNameCharacters * 4) return false;
  for (const unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == ',' || c == '|') return false;
  return true;
}

class RogueClientTest : public ::testing::TestWithParam<std::tuple<Wire, size_t>> {
protected:
  RogueClientTest() : session(std::get<0>(GetParam())) {}

  const RogueCase& Case() const { return RogueCases().at(std::get<1>(GetParam())); }

  void SetUp() override {
    session.cleoUserID = "";  // the rogue: no character is made for her
    session.Open();
    rogueDevice = session.cleo;
    rogue = std::make_unique<RogueClient>(*rogueDevice->world);
    rogueRow = LobbySession::OwnRow(*rogueDevice)->netId();
    if (Case().stage == RogueStage::Lobby) return Settle(60);

    session.Ready({session.ben, session.cleo});
    session.StartAndLoad();
    ASSERT_TRUE(session.worlds.Until([&] {
      PlayerConnector* c = rogue->Connector();
      return HonestPlayersPlay() && c && c->PlayerNetID != -1 && ListOf(*session.host).size() == 3;
    }));
    rogueListId = rogue->Connector()->PlayerNetID;
    // Every body has come to rest and every follower has caught up with its samples.
    if (Case().stage == RogueStage::Connector) return Settle(120);

    RogueTakesACharacter(*rogue);
    ASSERT_TRUE(session.worlds.Until([&] { return rogue->OwnCharacter() && LobbySession::Characters(*session.host).size() == 3; }));
    RogueFallsSilent(*rogue);
    Settle(120);
    rogueCharacter = rogue->OwnCharacter()->netId();
  }

  // Frames (and, over ENet, real time) for what is in flight to arrive.
  void Settle(int frames) { session.worlds.Until([] { return false; }, frames); }

  static std::vector<PlayerData> ListOf(Device& d) {
    NetworkGameplayManager* gameplay = d.Registry().NetworkGameplay.Get();
    return gameplay && gameplay->playersManager ? gameplay->playersManager->PlayerList : std::vector<PlayerData>{};
  }

  // Hana and Ben each drive their own character, which the server has handed to them.
  bool HonestPlayersPlay() const {
    for (Device* d : {session.host, session.ben}) {
      PlayerManager* players = d->Registry().playerManager.Get();
      if (!players || !players->PlayingCharacter) return false;
    }
    const auto bens = LobbySession::CharactersOf(*session.host, "ben-user");
    return bens.size() == 1 && bens[0]->ConnectionToClient() == session.ServerConnectionOf(*session.ben) &&
           LobbySession::CharactersOf(*session.host, "host-user").size() == 1;
  }

  // With `withRogue` false, what belongs to the rogue is left out (it goes when the rogue is dropped).
  View See(Device& d, bool withRogue = true) const {
    View v;
    std::ostringstream players;
    const auto list = ListOf(d);
    for (const PlayerData& p : list) {
      // The rogue may rename itself; its kills and deaths are the server's to count.
      if (p.ID != rogueListId) players << Describe(p) << "\n";
      else if (withRogue) players << p.ID << " (the rogue) score " << p.Score << " dead " << p.Dead << "\n";
      if (p.ID != rogueListId || withRogue) ++v.playerCount;
    }
    v.players = players.str();
    if (NetworkGameplayManager* gameplay = d.Registry().NetworkGameplay.Get(); gameplay && gameplay->playersManager)
      for (const std::string& team : gameplay->playersManager->TeamsList) v.players += "team '" + team + "'\n";
    for (CharacterSystem* c : LobbySession::Characters(d)) {
      if (!withRogue && c->netId() == rogueCharacter) continue;
      net::NetworkConnection* owner = c->ConnectionToClient();
      const CharacterInventory* carried = c->inventory.Get();
      v.characters.push_back(
          {c->netId(), c->transform().Position(),
           Str("user '", c->UserID.Get(), "' name '", c->UserName.Get(), "' NetID ", c->NetID.Get(), " HP ",
               static_cast<int>(c->HP.Get()), " team ", static_cast<int>(c->Team.Get()), " state ",
               static_cast<int>(c->MovementIndex.Get()), c->IsAlive ? " alive" : " dead", " owner ",
               owner ? static_cast<int>(owner->Id()) : -1, " shows '",
               carried ? carried->StickerTextData.Get() : std::string(), "' carries '",
               carried ? carried->GetItemDataText() : std::string(), "'")});
    }
    std::ostringstream rows;
    for (PlayerLobby* row : d.world->FindObjectsOfType<PlayerLobby>(true)) {
      if (!withRogue && row->netId() == rogueRow) continue;
      rows << row->netId() << " id '" << row->PlayerID.Get() << "' character " << row->CharacterIndex.Get();
      if (row->netId() != rogueRow) rows << " name '" << row->playerName.Get() << "' team " << int(row->playerTeam.Get());
      rows << "\n";
    }
    v.rows = rows.str();
    v.rows += Str("items on the ground ", d.world->FindObjectsOfType<ItemData>().size(), "\n");
    v.rows += Str("placed objects ", d.world->FindObjectsOfType<ObjectPlacing>().size(), " bodies ",
                  d.world->FindObjectsOfType<Rigidbody>().size(), "\n");
    NetworkGameplayManager* gameplay = d.Registry().NetworkGameplay.Get();
    v.chat = gameplay && gameplay->chatLog ? gameplay->chatLog->Log : std::string();
    return v;
  }

  void ExpectUnchanged(const View& before, const View& after, const std::string& who) const {
    SCOPED_TRACE(who);
    EXPECT_EQ(after.players, before.players);
    EXPECT_EQ(after.playerCount, before.playerCount);
    EXPECT_EQ(after.rows, before.rows);
    ASSERT_EQ(after.characters.size(), before.characters.size());
    for (size_t i = 0; i < before.characters.size(); ++i) {
      const CharacterView& b = before.characters[i];
      const CharacterView& a = after.characters[i];
      EXPECT_EQ(a.id, b.id);
      EXPECT_EQ(a.text, b.text) << "character " << b.id;
      EXPECT_LT((a.position - b.position).Magnitude(), 0.25f) << "character " << b.id << " moved";
    }
    if (!Case().chats) {
      EXPECT_EQ(after.chat, before.chat);
    }
  }

  // Every line the rogue got through is under a name that is not an honest player's, and the
  // history stays small however much was sent.
  void ExpectChatUnderItsOwnName(const View& v, const std::string& who) const {
    SCOPED_TRACE(who);
    const ChatLog* chat = session.host->Registry().NetworkGameplay->chatLog.Get();
    std::istringstream lines(v.chat);
    size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      ++count;
      EXPECT_LE(line.size(), 14 + kMaxPlayerNameCharacters * 4 + 11 + kMaxChatCharacters * 4) << line.substr(0, 80);
      for (std::string_view honest : {"Hana", "Ben"})
        EXPECT_FALSE(line.starts_with(Str("<color=yellow>", honest, " :"))) << line.substr(0, 80);
    }
    EXPECT_LE(count, chat->MaxLines);
  }

  void ExpectCleanNames(Device& d) const {
    SCOPED_TRACE(d.world->Name());
    for (const PlayerData& p : ListOf(d)) EXPECT_TRUE(CleanName(p.Name) && CleanName(p.Team)) << Describe(p).substr(0, 80);
    for (CharacterSystem* c : LobbySession::Characters(d)) EXPECT_TRUE(CleanName(c->UserName.Get()));
    for (PlayerLobby* row : d.world->FindObjectsOfType<PlayerLobby>(true))
      EXPECT_TRUE(CleanName(row->playerName.Get())) << row->playerName.Get().substr(0, 80);
  }

  int HostLinesAtLeastWarning() const { return session.host->CountLogsAtLeast(LogLevel::Warning); }

  LobbySession session;
  Device* rogueDevice = nullptr;
  std::unique_ptr<RogueClient> rogue;
  net::NetId rogueRow = 0;
  int rogueListId = -2;
  net::NetId rogueCharacter = 0;
};

TEST_P(RogueClientTest, TheServerRefusesItAndTheHonestPlayersSeeNoChange) {
  const View hostBefore = See(*session.host);
  const View benBefore = See(*session.ben);
  const View hostBeforeWithoutRogue = See(*session.host, false);
  const View benBeforeWithoutRogue = See(*session.ben, false);
  const int linesBefore = HostLinesAtLeastWarning();

  for (const RogueStep& step : Case().steps) {
    rogueDevice->In([&] { step.run(*rogue); });
    Settle(step.frames);
  }

  EXPECT_TRUE(session.host->Session().IsServerActive()) << "the server went down";
  EXPECT_TRUE(session.ben->Session().Client().IsConnected()) << "the honest player was disconnected";
  const bool dropped = !rogueDevice->Session().Client().IsConnected();
  if (!Case().mayBeDropped) {
    EXPECT_FALSE(dropped) << "a few refusals should not cost a connection";
  }
  const View hostAfter = See(*session.host, !dropped);
  const View benAfter = See(*session.ben, !dropped);
  ExpectUnchanged(dropped ? hostBeforeWithoutRogue : hostBefore, hostAfter, "host");
  ExpectUnchanged(dropped ? benBeforeWithoutRogue : benBefore, benAfter, "ben");
  if (Case().chats) {
    ExpectChatUnderItsOwnName(hostAfter, "host");
    ExpectChatUnderItsOwnName(benAfter, "ben");
  }
  ExpectCleanNames(*session.host);
  ExpectCleanNames(*session.ben);
  EXPECT_LE(HostLinesAtLeastWarning() - linesBefore, kMaxHostLinesPerCase) << "the host logs per message";

  if (Case().stage == RogueStage::Lobby) {
    // And the match the lobby starts gives each honest player its own character.
    session.Ready({session.ben, session.cleo});
    session.StartAndLoad();
    ASSERT_TRUE(session.worlds.Until([&] { return HonestPlayersPlay(); }));
    Settle(30);
    EXPECT_TRUE(HonestPlayersPlay());
    EXPECT_EQ(LobbySession::Characters(*session.host).size(), 2u);
  }
}

// Before any client: forged handshakes from another address, sent every frame while the honest
// players join the lobby over ENet, keep nobody out.
TEST(RogueHandshakeTest, HonestPlayersJoinTheLobbyDuringAForgedHandshakeFlood) {
  LobbySession session(Wire::Enet);
  Device& host = session.worlds.Add("host", "host-user", "Hana");
  host.In([&] { host.Session().HostGame(kTestLevel, false); });
  ASSERT_TRUE(session.worlds.Until([&] { return host.Session().GetLobbyPlayerCount() == 1; }));
  ForgedConnects forger("127.0.0.2", static_cast<uint16_t>(session.worlds.PortOf(host)));
  ASSERT_TRUE(forger.ok());
  forger.Send(8);
  session.worlds.Until([] { return false; }, 30);

  std::vector<Device*> players;
  for (const char* name : {"Ben", "Cleo"}) {
    Device& d = session.worlds.Add(name, Str(name, "-user"), name);
    d.Session().networkPort = session.worlds.PortOf(host);
    d.In([&] { d.Session().JoinGame(); });
    players.push_back(&d);
  }
  // Generous: only a lock-out makes a join on loopback take seconds.
  EXPECT_TRUE(session.worlds.Until([&] {
    forger.Send(8);
    return host.Session().GetLobbyPlayerCount() == 3;
  }, 600));
  for (Device* d : players) EXPECT_TRUE(d->Session().Client().IsConnected()) << d->world->Name();
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Wire, size_t>>& info) {
  return Str(RogueCases().at(std::get<1>(info.param)).name, std::get<0>(info.param) == Wire::Enet ? "_Enet" : "_InProcess");
}

INSTANTIATE_TEST_SUITE_P(Cases, RogueClientTest,
                         ::testing::Combine(::testing::Values(Wire::InProcess, Wire::Enet),
                                            ::testing::Range(size_t{0}, RogueCases().size())),
                         CaseName);

}  // namespace
}  // namespace corvel::test
