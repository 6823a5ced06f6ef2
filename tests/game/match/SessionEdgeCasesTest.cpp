// The session's edge cases, with three whole devices: the start rule and its force-start
// minimum, AutoStart, a start pressed twice, an add-player request that gets no answer, players
// without an identity, claims of characters (doubled, missing, with a foreign id), spawning with
// a team, and the ways out of a lobby and a level (and back in).

#include "LobbySession.h"

#include "engine/net/NetworkReader.h"
#include "game/core/CharacterManager.h"

namespace corvel::test {
namespace {

// Takes a host and two clients, Hana, Ben and Cleo, from the lobby through the start into the
// level and out again, and checks what each device logs, holds and owns. The usual path is Open
// for the lobby, Ready for the flags and StartAndLoad for the level. What a device does itself
// runs inside its In, and Until steps frames until the effect has arrived on the devices
// concerned. The claim and spawn tests first turn AutoSpawn off, so that the characters in the
// level are the ones they ask for. Many checks count log lines by their text, so rewording or
// repeating such a line breaks them.
constexpr const char* kRefusal = "Can't Start!, Someone is not ready";

// ---- the start rule ---------------------------------------------------------------------------

TEST(SessionStartRule, TheForceStartMinimumAgainstTheReadyFlags) {
  // Hana (the host) is always ready; the count is of the three lobby players.
  struct Case {
    const char* what;
    // The value for MinimumPlayerToForceStart; 0 means that there is no forced start.
    int minimum;
    bool benReady;
    bool cleoReady;
    bool starts;
    // Refusal lines are logged even when the start goes through: with a minimum of 2 and two
    // unready clients the match starts and two lines appear.
    int refusals;
  };
  // A start needs either all three ready or a nonzero minimum that three players reach. With 2, 3
  // >= 2 starts whatever the flags say; with 4, 3 < 4 falls back to the flags, so Cleo alone holds
  // the match.
  const Case cases[] = {
      {"three players reach a minimum of 2: Cleo not being ready does not hold them", 2, true, false, true, 1},
      {"a minimum of 2 overrides two unready clients", 2, false, false, true, 2},
      {"without a minimum one unready player holds the start", 0, true, false, false, 1},
      {"without a minimum everyone ready starts", 0, true, true, true, 0},
      {"three players below a minimum of 4 must all be ready", 4, true, false, false, 1},
      {"below the minimum everyone ready starts", 4, true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LobbySession s;
    s.Open([&](Device& d) { d.Session().MinimumPlayerToForceStart = c.minimum; });
    // A fatal assertion inside a helper returns only from that helper, so the caller has to look
    // for it before it uses devices or rows that may not be there.
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<Device*> ready;
    if (c.benReady) ready.push_back(s.ben);
    if (c.cleoReady) ready.push_back(s.cleo);
    s.Ready(ready);
    s.worlds.Frames(5);
    ASSERT_FALSE(s.host->Session().startingServer) << "without AutoStart nothing starts by itself";

    // The refusals are counted as a difference, so lines logged while the lobby was being set up
    // do not matter.
    const int before = s.host->CountLogs(kRefusal);
    EXPECT_EQ(s.host->In([&] { return s.host->Session().StartServerGame(); }), c.starts);
    EXPECT_EQ(s.host->CountLogs(kRefusal) - before, c.refusals) << "one line per unready player";
    if (c.starts) {
      EXPECT_TRUE(s.worlds.Until([&] { return s.AllIn(kTestScene); })) << "the unready ones go along";
    } else {
      // The countdown lasts about 60 frames, so a start that was wrongly accepted would have left
      // the menu within these 90.
      s.worlds.Frames(90);
      EXPECT_FALSE(s.host->Session().startingServer);
      EXPECT_TRUE(s.AllIn(kMenuScene));
    }
  }
}

TEST(SessionStartRule, AutoStartStartsOnceTheLastPlayerIsReady) {
  // The lobby's all-ready event needs minPlayers rows: at the default of 1 the host's own row,
  // always ready, would start the countdown the moment hosting begins.
  LobbySession s;
  s.Open([](Device& d) {
    d.Session().AutoStart = true;
    d.Session().minPlayers = 3;
  });
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  s.Ready({s.ben});
  s.worlds.Frames(30);
  EXPECT_FALSE(s.host->Session().startingServer) << "Cleo is not ready yet";

  s.Ready({s.cleo});
  // Five frames are enough only if the ready flag itself sets off the start; nobody calls
  // StartServerGame here.
  EXPECT_TRUE(s.worlds.Until([&] { return s.host->Session().startingServer; }, 5));
  EXPECT_TRUE(s.worlds.Until([&] { return s.AllIn(kTestScene); }));
  // The automatic start waits for all the flags, so it has no unready player to report, unlike a
  // start pressed too early.
  EXPECT_EQ(s.host->CountLogs(kRefusal), 0);
  EXPECT_EQ(s.host->CountLogs("进入游戏testlevel"), 1);
}

TEST(SessionStartRule, ASecondStartDuringTheCountdownRunsNoSecondCountdown) {
  LobbySession s;
  s.Open();
  s.Ready({s.ben, s.cleo});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  GameNetwork& session = s.host->Session();
  // The first start is accepted before the loop begins, so `frames` counts from the first frame of
  // the countdown.
  ASSERT_TRUE(s.host->In([&] { return session.StartServerGame(); }));

  int frames = 0;
  // The limit of 200 makes a countdown that does not end fail at the upper bound below instead of
  // hanging the test.
  while (session.startingServer && frames < 200) {
    s.worlds.Frames(1);
    ++frames;
    // Halfway through, a restarted countdown is easy to tell apart: it would end near frame 30 +
    // 60 = 90, far above the limit of 62.
    if (frames == 30) {
      const float left = session.CountdownRemaining();
      // The second press also returns true although it starts nothing new, so callers cannot use
      // the result to tell whether they began the countdown.
      EXPECT_TRUE(s.host->In([&] { return session.StartServerGame(); }));
      EXPECT_EQ(session.CountdownRemaining(), left);
    }
  }
  // One second at 60 frames a second, counted from the first start.
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 62);
  ASSERT_TRUE(s.worlds.Until([&] { return s.AllIn(kTestScene); }));
  s.worlds.Frames(5);
  // Logs are counted after five more frames in the level, so a second switch that follows closely
  // on the first is caught too.
  EXPECT_EQ(s.host->CountLogs("进入游戏testlevel"), 1) << "one switch to the level";
  for (Device* d : s.All()) EXPECT_EQ(d->CountLogs("Game is begin.."), 1) << d->world->Name();
}

// ---- the add-player request -------------------------------------------------------------------

TEST(SessionAddPlayer, AnUnansweredRequestIsRepeatedEverySecond) {
  // The server hears Ben's add-player requests and drops them, as a server that does not answer.
  std::vector<float> heard;
  // The handler below reads this by reference, so clearing it later in the test makes the server
  // answer again without replacing the handler.
  bool dropping = true;
  LobbySession s;
  s.Open();
  s.Ready({s.ben, s.cleo});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  net::NetworkConnection* benConnection = s.ServerConnectionOf(*s.ben);
  ASSERT_NE(benConnection, nullptr);
  const net::ConnectionId benID = benConnection->Id();
  net::NetworkServer& server = s.host->Session().Server();
  // The capture copies the present handler into `answer` before the assignment replaces it.
  // Capturing it by reference instead would make the new handler call itself.
  server.onAddPlayer = [&, answer = server.onAddPlayer](net::NetworkConnection& conn, int slot,
                                                         net::NetworkReader& extra) {
    // Only Ben's requests are dropped. Those of Hana and Cleo go on to the real handler, which
    // makes Cleo the control: one request, one answer.
    if (dropping && conn.Id() == benID) {
      // The time is the host's clock at arrival, so the gaps checked below are between requests
      // received, not between requests sent.
      heard.push_back(s.host->world->Time().Time());
      return;
    }
    answer(conn, slot, extra);
  };

  s.StartAndLoad();
  s.worlds.Frames(5 * 60);
  // With a gap of one second, about five requests fit into the 300 frames. The range leaves room
  // for the moment of the first one and for loading the level.
  ASSERT_GE(heard.size(), 4u) << "five seconds in the level";
  ASSERT_LE(heard.size(), 6u);
  for (size_t i = 1; i < heard.size(); ++i) {
    // A repeat may not come early, and it may be late by less than 0.1 s, which is six frames at
    // 60 a second.
    EXPECT_GE(heard[i] - heard[i - 1], 1.0f) << "request " << i;
    EXPECT_LT(heard[i] - heard[i - 1], 1.1f) << "request " << i;
  }
  // Ben logs one line for each request he sends, so equal numbers mean that each of them reached
  // the server and was dropped there.
  EXPECT_EQ(s.ben->CountLogs("manual spawned player"), static_cast<int>(heard.size()));
  EXPECT_EQ(s.cleo->CountLogs("manual spawned player"), 1) << "answered at once, asked once";
  EXPECT_EQ(s.LocalConnector(*s.ben), nullptr);
  // The id stays at -1 until the server has given Ben a connector and accepted its greeting.
  EXPECT_EQ(s.ben->Game().PlayerNetID, -1);

  // Answered again: the next repeat gets Ben his connector, and he claims his character.
  dropping = false;
  // The limit of 180 frames is three seconds: up to one until the next repeat, and the rest for
  // the connector, its greeting and the claim to go back and forth.
  ASSERT_TRUE(s.worlds.Until([&] {
    PlayerManager* players = s.ben->Registry().playerManager.Get();
    CharacterSystem* own = players ? players->PlayingCharacter.Get() : nullptr;
    return own && own->HasAuthority() && s.ben->Game().PlayerNetID != -1;
  }, 180));
  const int asked = s.ben->CountLogs("manual spawned player");
  // `heard` no longer grows once dropping is off, so the one extra line is the request that was
  // answered.
  EXPECT_EQ(asked, static_cast<int>(heard.size()) + 1);
  // Two repeat intervals pass here, so a timer that was still running would show up as another
  // request.
  s.worlds.Frames(120);
  EXPECT_EQ(s.ben->CountLogs("manual spawned player"), asked) << "no repeats once answered";
}

// ---- who gets a character ---------------------------------------------------------------------

TEST(SessionSpawnList, APlayerWithoutAnIdentityGetsNoCharacter) {
  LobbySession s;
  // This has to be set before Open, which brings the devices up and puts their identities into the
  // lobby rows.
  s.benUserID = "";
  s.Open([](Device& d) {
    // An index other than 0 shows that Cleo's own choice travels from her device through the lobby
    // to the spawn list; Hana's stays at 0.
    if (d.world->Name() == "cleo") Corvel::Get().characterManager->CharacterIndex = 2;
  });
  s.Ready({s.ben, s.cleo});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_NE(s.HostRowOf(*s.ben), nullptr);
  // Ben does have a lobby row, only with an empty id. His absence from the spawn list is therefore
  // due to the missing identity and not to a failed join.
  ASSERT_EQ(s.HostRowOf(*s.ben)->PlayerID.Get(), "");
  s.StartAndLoad();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());

  const std::vector<PlayerSpawnInfo>& waiting = s.host->Session().playerWaitingSpawn;
  // Three players entered but two entries wait: Ben's is skipped without leaving a gap, so Cleo
  // follows Hana directly.
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].UserID, "host-user");
  EXPECT_EQ(waiting[0].PlayerName, "Hana");
  EXPECT_EQ(waiting[0].CharacterIndex, 0);
  EXPECT_EQ(waiting[1].UserID, "cleo-user");
  EXPECT_EQ(waiting[1].PlayerName, "Cleo");
  EXPECT_EQ(waiting[1].CharacterIndex, 2);
  for (const PlayerSpawnInfo& info : waiting) {
    EXPECT_EQ(info.PlayerTeam, 0);
    EXPECT_EQ(info.CharacterKey, "");
  }

  ASSERT_TRUE(s.worlds.Until([&] { return s.CharactersOf(*s.host, "cleo-user").size() == 1; }));
  // Cleo's character is already there. The three further seconds are for a third character, which
  // would have to appear in this time if Ben were given one.
  s.worlds.Frames(180);
  EXPECT_TRUE(s.ServerLogHas(*s.host, "spawn all players object count = 2"));
  for (Device* d : s.All()) {
    SCOPED_TRACE(d->world->Name());
    EXPECT_EQ(s.Characters(*d).size(), 2u);
    for (CharacterSystem* c : s.Characters(*d)) EXPECT_NE(c->UserName.Get(), "Ben");
  }
}

// ---- claims and spawns, with the level's AutoSpawn off ----------------------------------------

// The test level with its gameplay manager's AutoSpawn off on every device (each device's copy
// of the template is changed before hosting): the server makes no characters by itself and no
// connector claims one, so each test decides what exists and what is asked for.
void IntoLevelWithoutAutoSpawn(LobbySession& s, const std::function<void(Device&)>& configure = {}) {
  // The callback runs on each device before hosting, so the gameplay manager that later comes from
  // the template already has AutoSpawn off.
  s.Open([&](Device& d) {
    NetworkGameplayManager* gameplay = LobbySession::TestLevelGameplayTemplate(d);
    ASSERT_NE(gameplay, nullptr);
    gameplay->AutoSpawn = false;
    // The caller's own changes come after the template has been edited and still before the lobby
    // opens.
    if (configure) configure(d);
  });
  s.Ready({s.ben, s.cleo});
  s.StartAndLoad();
  // Claims and spawns are sent through the connectors, so the tests may begin only when the host
  // has one for each device.
  ASSERT_TRUE(s.worlds.Until([&] {
    for (Device* d : s.All())
      if (!s.HostConnectorOf(*d)) return false;
    return true;
  }));
  // This confirms that the edited template reached the running level. Otherwise the server would
  // add characters of its own and upset the counts in the tests.
  ASSERT_FALSE(s.host->Game().IsAutoSpawn);
}

// The server's character for `user`, made as the level's automatic spawn makes them (network
// id 0, owned by the server until claimed); returns once every device has it.
CharacterSystem* HostMakesCharacter(LobbySession& s, const std::string& user, const std::string& name) {
  // Ben's count stands for all the devices, so they must agree on the number of characters when
  // this is called, and no other character may come or go during the wait.
  const size_t before = s.Characters(*s.ben).size();
  CharacterSystem* made = s.host->In(
      [&] { return s.host->Session().RequestSpawnPlayerObject(Vector3::Zero(), 0, user, name, 0, "", 0, 0); });
  // This does not stop the helper, so the result can be null and callers have to check it before
  // use.
  EXPECT_NE(made, nullptr);
  EXPECT_TRUE(s.worlds.Until([&] {
    for (Device* d : s.All())
      if (s.Characters(*d).size() != before + 1) return false;
    return true;
  }));
  return made;
}

// A device's copy of the host's object `on`.
template <class T>
T* CopyOn(Device& d, const T& on) {
  // Each device has its own object with its own pointer; the network id is what the copies share.
  for (T* t : d.world->FindObjectsOfType<T>())
    if (t->netId() == on.netId()) return t;
  // Null means that this device has no such object, for example because its spawn message has not
  // arrived yet.
  return nullptr;
}

TEST(SessionClaims, OfTwoCharactersOfOneUserTheFirstFoundIsHandedOver) {
  LobbySession s;
  IntoLevelWithoutAutoSpawn(s);
  // The claim below carries the connector's PlayerNetID, which is still -1 before the server has
  // accepted the greeting.
  s.UntilConnectorsKnowTheirIds();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(s.Characters(*s.host).empty()) << "AutoSpawn off: nothing made by itself";
  CharacterSystem* first = HostMakesCharacter(s, "ben-user", "Ben");
  CharacterSystem* second = HostMakesCharacter(s, "ben-user", "Ben");
  ASSERT_TRUE(first && second);
  // The test rests on this search order: the server is expected to hand over the character that
  // comes first here.
  ASSERT_EQ(s.CharactersOf(*s.host, "ben-user").front(), first) << "the older one is found first";

  PlayerConnector* connector = s.LocalConnector(*s.ben);
  const int id = connector->PlayerNetID;
  s.ben->In([&] { connector->CmdRequestAuthorizedCharacter("ben-user", id); });
  net::NetworkConnection* benConnection = s.ServerConnectionOf(*s.ben);
  // A handled claim removes the connector on both sides, so from here on `connector` must not be
  // used; the id was read beforehand.
  ASSERT_TRUE(s.worlds.Until([&] { return !s.HostConnectorOf(*s.ben) && !s.LocalConnector(*s.ben); }));

  EXPECT_EQ(benConnection->PlayerObject(), &first->gameObject());
  EXPECT_EQ(first->NetID.Get(), id);
  EXPECT_EQ(second->NetID.Get(), 0) << "the other one is left as it was";
  EXPECT_EQ(s.host->CountLogs("Player Authorized"), 1);
  // Together the two counts say that there was exactly one authorization and that it named Ben's
  // id.
  EXPECT_EQ(s.host->CountLogs(Str("Player Authorized ", id)), 1);
  // The host's state is settled already, but authority and NetID reach Ben's copy by message, so
  // his side gets up to 60 frames.
  ASSERT_TRUE(s.worlds.Until([&] {
    CharacterSystem* mine = CopyOn(*s.ben, *first);
    return mine && mine->HasAuthority() && mine->NetID.Get() == id;
  }, 60));
  // The copy can be used without a null check because HostMakesCharacter waited until every device
  // had it.
  EXPECT_FALSE(CopyOn(*s.ben, *second)->HasAuthority());
}

TEST(SessionClaims, AClaimThatMatchesNoCharacterLeavesTheConnectionWithoutOne) {
  struct Case {
    const char* what;
    std::string present;  // user id of the one character in the level
    std::string asked;
  };
  // In the second case both ids are empty, so a plain comparison would match them. The server must
  // turn the claim down even so.
  const Case cases[] = {
      {"no character of that user", "cleo-user", "ben-user"},
      {"an empty user id matches no one, not even a character without one", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LobbySession s;
    IntoLevelWithoutAutoSpawn(s);
    s.UntilConnectorsKnowTheirIds();
    if (::testing::Test::HasFatalFailure()) return;
    CharacterSystem* present = HostMakesCharacter(s, c.present, "Someone");
    ASSERT_NE(present, nullptr);

    PlayerConnector* connector = s.LocalConnector(*s.ben);
    const int id = connector->PlayerNetID;
    s.ben->In([&] { connector->CmdRequestAuthorizedCharacter(c.asked, id); });
    net::NetworkConnection* benConnection = s.ServerConnectionOf(*s.ben);
    // A claim uses up the connector whether it succeeds or not, so Ben ends with no player object
    // at all, as checked below.
    ASSERT_TRUE(s.worlds.Until([&] { return !s.HostConnectorOf(*s.ben) && !s.LocalConnector(*s.ben); }))
        << "the connector is removed all the same";
    // Another second passes before the checks, so that a character handed over late would be
    // noticed.
    s.worlds.Frames(60);
    // This line shows that the claim reached the server and was processed, so the missing
    // authorization is a refusal and not a lost message.
    EXPECT_EQ(s.host->CountLogs("CmdRequestAuthorizedCharacter !!!!!"), 1);
    EXPECT_EQ(s.host->CountLogs("Player Authorized"), 0);
    EXPECT_EQ(benConnection->PlayerObject(), nullptr);
    EXPECT_EQ(present->NetID.Get(), 0);
    // Without a client connection the character still belongs to the server, just as it was made.
    EXPECT_EQ(present->ConnectionToClient(), nullptr);
  }
}

TEST(SessionClaims, ConnectorCommandsNamingAForeignIdAreIgnored) {
  // Ben's copy of the connector template is disabled, so his connector does not greet the server
  // by itself when it arrives: the server hears only what this test sends from it.
  LobbySession s;
  IntoLevelWithoutAutoSpawn(s, [](Device& d) {
    if (d.world->Name() == "ben") d.Session().playerPrefab->GetComponent<PlayerConnector>()->SetEnabled(false);
  });
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  PlayerConnector* connector = s.LocalConnector(*s.ben);
  ASSERT_NE(connector, nullptr);
  ASSERT_FALSE(connector->Enabled());
  PlayerConnector* onHost = s.HostConnectorOf(*s.ben);
  // The id that a connector has to name is its own network id, converted because PlayerNetID is an
  // int.
  const int own = static_cast<int>(connector->netId());
  // Any number other than `own` would do here.
  const int foreign = own + 50;
  // The key is the one Ben's device really holds, so the wrong id is the only thing that sets this
  // greeting apart from a proper one.
  const std::string key = s.ben->Registry().GameKeyVersion;
  PlayersManager* players = s.host->Registry().NetworkGameplay->playersManager.Get();
  ASSERT_NE(players, nullptr);

  s.ben->In([&] { connector->CmdTellServerMyInfo(foreign, "Mallory", "", key); });
  s.worlds.Frames(10);
  // The host's copy still has the initial -1, so the foreign id was not taken over in place of a
  // missing one.
  EXPECT_EQ(onHost->PlayerNetID.Get(), -1);
  EXPECT_EQ(s.host->CountLogs(Str("NetID ", foreign, " has connect")), 0);
  EXPECT_EQ(players->PlayersData.Get().find("Mallory"), std::string::npos);

  // Its own greeting is taken; a foreign one afterwards changes nothing.
  s.ben->In([&] { connector->SetEnabled(true); });
  // Enabling the connector lets it send its usual greeting. The id is set on the host first and
  // then has to come back to Ben, so both copies are awaited.
  ASSERT_TRUE(s.worlds.Until([&] { return onHost->PlayerNetID.Get() == own && connector->PlayerNetID.Get() == own; }));
  EXPECT_EQ(s.host->CountLogs(Str("NetID ", own, " has connect to the server")), 1);
  // The first foreign greeting met a connector without an id; this one meets a connector that has
  // its id, which must not be overwritten.
  s.ben->In([&] { connector->CmdTellServerMyInfo(foreign, "Mallory", "", key); });
  s.worlds.Frames(10);
  EXPECT_EQ(onHost->PlayerNetID.Get(), own);
  EXPECT_EQ(players->PlayersData.Get().find("Mallory"), std::string::npos);

  // The character commands with a network id other than the connector's own.
  CharacterSystem* waiting = HostMakesCharacter(s, "ben-user", "Ben");
  ASSERT_NE(waiting, nullptr);
  net::NetworkConnection* benConnection = s.ServerConnectionOf(*s.ben);
  struct Case {
    const char* what;
    std::function<void()> send;
  };
  // All three name Ben's real user and differ from a valid request only in the id. The first could
  // claim `waiting`; the other two could add a second character.
  const Case cases[] = {
      {"CmdRequestAuthorizedCharacter", [&] { connector->CmdRequestAuthorizedCharacter("ben-user", foreign); }},
      {"CmdRequestSpawnWithTeam",
       [&] { connector->CmdRequestSpawnWithTeam(Vector3::Zero(), foreign, "ben-user", "Ben", 0, "", 1, 0); }},
      {"CmdRequestSpawnPlayer",
       [&] { connector->CmdRequestSpawnPlayer(Vector3::Zero(), foreign, "ben-user", "Ben", 0, "", 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.ben->In(c.send);
    s.worlds.Frames(10);
    EXPECT_EQ(s.host->CountLogs("CmdRequestAuthorizedCharacter !!!!!"), 0);
    EXPECT_EQ(s.host->CountLogs("Player Authorized"), 0);
    EXPECT_EQ(s.host->CountLogs("Spawn player Net ID"), 0);
    // The single character is `waiting` itself. As a refused command changes nothing, each case
    // starts from the same state as the one before.
    EXPECT_EQ(s.Characters(*s.host).size(), 1u);
    EXPECT_EQ(waiting->NetID.Get(), 0);
    ASSERT_NE(s.HostConnectorOf(*s.ben), nullptr) << "the connector stays";
    EXPECT_EQ(benConnection->PlayerObject(), &onHost->gameObject());
  }

  // The same claim with its own id is met.
  s.ben->In([&] { connector->CmdRequestAuthorizedCharacter("ben-user", own); });
  // This is the control: the connector, the user and the character are the same as before, so the
  // refusals above were due to the id alone.
  ASSERT_TRUE(s.worlds.Until([&] { return benConnection->PlayerObject() == &waiting->gameObject(); }));
  EXPECT_EQ(s.host->CountLogs(Str("Player Authorized ", own)), 1);
}

TEST(SessionSpawn, RequestSpawnWithTeamSpawnsTheCharacterOnThatTeam) {
  LobbySession s;
  IntoLevelWithoutAutoSpawn(s);
  s.UntilConnectorsKnowTheirIds();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  struct Case {
    Device* who;
    const char* user;
    uint8_t team;
    int spawnpoint;
    float spawnX;  // of that spawn point in the test level, at z = -6
  };
  // Team and spawn point differ within each row and between the rows, so swapped arguments or a
  // fixed default would show: Ben gets team 2 at x = -1, Cleo team 1 at x = 3.
  const Case cases[] = {{s.ben, "ben-user", 2, 1, -1}, {s.cleo, "cleo-user", 1, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    PlayerConnector* connector = s.LocalConnector(*c.who);
    // The id is read before the request because the connector disappears once the character has
    // been made.
    const int id = connector->PlayerNetID;
    net::NetworkConnection* conn = s.ServerConnectionOf(*c.who);
    // The caller passes only the team and the spawn point; the checks below show that the user and
    // the network id go with them.
    c.who->In([&] { connector->RequestSpawnWithTeam(c.team, c.spawnpoint); });
    ASSERT_TRUE(s.worlds.Until([&] { return s.CharactersOf(*s.host, c.user).size() == 1; }));
    CharacterSystem* made = s.CharactersOf(*s.host, c.user).front();
    // The new character becomes the connection's player object as part of the spawn, so no claim
    // has to follow.
    EXPECT_EQ(conn->PlayerObject(), &made->gameObject());
    EXPECT_EQ(made->Team.Get(), c.team);
    EXPECT_EQ(made->NetID.Get(), id);
    EXPECT_NEAR(made->transform().Position().x, c.spawnX, 0.5f);
    EXPECT_NEAR(made->transform().Position().z, -6.0f, 0.5f);
    EXPECT_EQ(s.host->CountLogs(Str("Spawn player Net ID", id, " info 0 key ")), 1);

    ASSERT_TRUE(s.worlds.Until([&] {
      CharacterSystem* mine = CopyOn(*c.who, *made);
      // On Ben's or Cleo's own device the character must be under control and the connector gone,
      // on both sides, before the next player's turn.
      return mine && mine->HasAuthority() && !s.LocalConnector(*c.who) && !s.HostConnectorOf(*c.who);
    }, 60));
    for (Device* d : s.All()) {
      SCOPED_TRACE(d->world->Name());
      // The copy is looked up again in each frame and tested for null first, since the other
      // devices may receive it later than its owner.
      ASSERT_TRUE(s.worlds.Until([&] { return CopyOn(*d, *made) && CopyOn(*d, *made)->Team.Get() == c.team; }, 30));
    }
  }
  // The total after both cases shows that neither request spawned a second character for its
  // player.
  EXPECT_EQ(s.host->CountLogs("Spawn player Net ID"), 2);
  EXPECT_EQ(s.host->CountLogs("Player Authorized"), 0) << "nothing was claimed";
}

// ---- leaving ----------------------------------------------------------------------------------

TEST(SessionLeaving, AClientGoneFromTheLobbyFreesItsSlotAndTheOthersAreUpdated) {
  struct Case {
    const char* what;
    std::function<void(LobbySession&)> leave;
  };
  // The first way goes through the lobby's own leave code; the second destroys Ben's world without
  // running that code. The remaining players must see the same result.
  const Case cases[] = {
      {"Ben presses the lobby's disconnect button",
       [](LobbySession& s) { s.ben->In([] { GameLobby::instance()->DisconnectMatch(); }); }},
      {"Ben's device goes away", [](LobbySession& s) { s.ben->world.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LobbySession s;
    s.Open();
    if (::testing::Test::HasFatalFailure()) return;
    net::NetworkConnection* benConnection = s.ServerConnectionOf(*s.ben);
    ASSERT_NE(benConnection, nullptr);
    // The address is copied while Ben is still connected, because the log line checked later names
    // it and his connection may be gone by then.
    const std::string address = benConnection->Address();
    // RpcUpdatePlayerLobby re-runs the own row's setup, which makes its remove button unusable
    // again: a stale value here shows whether the call arrived.
    for (Device* d : {s.host, s.cleo}) s.OwnRow(*d)->RemoveButtonUsable = true;

    c.leave(s);
    ASSERT_TRUE(s.worlds.Until([&] { return s.host->Session().GetLobbyPlayerCount() == 2; }));
    s.worlds.Frames(10);
    EXPECT_EQ(s.host->CountLogs("On lobby disconnect"), 1);
    EXPECT_TRUE(s.ServerLogHas(*s.host, "Player lobby:" + address + " disconnected"));
    for (PlayerLobby* row : s.HostRows()) EXPECT_NE(row->playerName.Get(), "Ben");
    for (Device* d : {s.host, s.cleo}) {
      SCOPED_TRACE(d->world->Name());
      EXPECT_FALSE(s.OwnRow(*d)->RemoveButtonUsable) << "RpcUpdatePlayerLobby reached this row";
      EXPECT_EQ(s.ScreenRows(*d).size(), 2u);
      EXPECT_EQ(s.RowNamed(*d, "Ben"), nullptr);
    }
    // In the second case Ben's world no longer exists, so there is nothing to ask on his side.
    if (s.ben->world) {
      EXPECT_EQ(s.ben->CountLogs("leave lobby"), 1);
      EXPECT_FALSE(s.ben->Session().IsClientActive());
      EXPECT_EQ(s.ben->Scene(), kMenuScene);
      EXPECT_TRUE(s.ben->world->FindObjectsOfType<PlayerLobby>(true).empty()) << "no rows left";
    }
  }
}

TEST(SessionLeaving, DestroyMatchOnTheHostSendsEveryoneBackToTheMenu) {
  struct Case {
    const char* what;
    bool inLevel;
  };
  for (const Case& c : {Case{"from the lobby, by its disconnect button", false}, Case{"from the level", true}}) {
    SCOPED_TRACE(c.what);
    LobbySession s;
    s.Open();
    if (c.inLevel) {
      s.Ready({s.ben, s.cleo});
      s.StartAndLoad();
      // Waiting for all three characters means that the match is ended in a running level and not
      // halfway through loading.
      ASSERT_TRUE(s.worlds.Until([&] { return s.Characters(*s.host).size() == 3; }));
    }
    if (::testing::Test::HasFatalFailure()) return;

    // DisconnectMatch belongs to the lobby screen, so in the level the host's session is told to
    // end the match directly.
    if (c.inLevel) s.host->In([&] { s.host->Session().DestroyMatch(); });
    else s.host->In([] { GameLobby::instance()->DisconnectMatch(); });
    // Both conditions are needed: the clients stop and the menu scene loads as separate effects,
    // and either may come first.
    ASSERT_TRUE(s.worlds.Until([&] {
      for (Device* d : s.All())
        if (d->Session().IsClientActive()) return false;
      return s.AllIn(kMenuScene);
    }));
    s.worlds.Frames(10);
    EXPECT_FALSE(s.host->Session().IsServerActive());
    // The button logs this line on its way to ending the match; the direct call does not pass
    // through that code.
    EXPECT_EQ(s.host->CountLogs("stop lobby"), c.inLevel ? 0 : 1);
    for (Device* d : s.All()) {
      SCOPED_TRACE(d->world->Name());
      EXPECT_TRUE(d->world->FindObjectsOfType<PlayerLobby>(true).empty());
      EXPECT_TRUE(s.Characters(*d).empty());
    }
    for (Device* d : {s.ben, s.cleo}) EXPECT_GE(d->CountLogs("on client disconnected"), 1);
  }
}

TEST(SessionLeaving, AfterDestroyMatchTheSameDevicesHostJoinAndPlayAgain) {
  // Nothing of the first match (lobby slots, countdown, spawn list, handlers) may hold up the
  // second.
  LobbySession s;
  s.Open();
  s.Ready({s.ben, s.cleo});
  s.StartAndLoad();
  ASSERT_TRUE(s.worlds.Until([&] { return s.Characters(*s.host).size() == 3; }));
  s.host->In([&] { s.host->Session().DestroyMatch(); });
  ASSERT_TRUE(s.worlds.Until([&] {
    for (Device* d : s.All())
      if (d->Session().IsClientActive()) return false;
    return s.AllIn(kMenuScene);
  }));
  // Half a second in the menu gives anything left running from the first match time to show itself
  // before the second one is hosted.
  s.worlds.Frames(30);

  s.host->In([&] { s.host->Session().HostGame(kTestLevel, false); });
  // Hosting has to be complete, with the host's own row counted, before the clients are given a
  // port to join.
  ASSERT_TRUE(s.worlds.Until([&] { return s.host->Session().GetLobbyPlayerCount() == 1; }));
  for (Device* d : {s.ben, s.cleo}) {
    // The port is read again because the host has opened a new session since the first match.
    d->Session().networkPort = s.worlds.PortOf(*s.host);
    d->In([&] { d->Session().JoinGame(); });
  }
  // The host's count alone is not enough: Ready works through the clients' rows, so these must
  // have arrived on their own devices as well.
  ASSERT_TRUE(s.worlds.Until([&] {
    return s.host->Session().GetLobbyPlayerCount() == 3 && s.OwnRow(*s.ben) && s.OwnRow(*s.cleo);
  }));
  for (Device* d : s.All()) EXPECT_EQ(s.ScreenRows(*d).size(), 3u) << d->world->Name();
  s.Ready({s.ben, s.cleo});
  s.StartAndLoad();
  // Up to 15 seconds are allowed for the countdown, the level, the connectors and the claims. A
  // character with authority on each device shows that the whole chain worked again.
  ASSERT_TRUE(s.worlds.Until([&] {
    for (Device* d : s.All()) {
      PlayerManager* players = d->Registry().playerManager.Get();
      if (!players || !players->PlayingCharacter || !players->PlayingCharacter->HasAuthority()) return false;
    }
    return s.Characters(*s.host).size() == 3;
  }, 900));
  // The logs run on across both matches, so 2 means one switch to the level for each.
  EXPECT_EQ(s.host->CountLogs("进入游戏testlevel"), 2);
}

}  // namespace
}  // namespace corvel::test
