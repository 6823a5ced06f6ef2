// The multiplayer layer end to end: a host and clients in one process, stepped in lockstep.

#include "support/NetHarness.h"

#include "engine/core/FieldVisitor.h"
#include "engine/net/InternalMessages.h"
#include "engine/net/Message.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkWriter.h"
#include "engine/net/SyncVar.h"

namespace corvel::test {
namespace {

using namespace corvel::net;

// A small networked component touching every kind of operation.
class Unit : public NetworkBehaviour {
public:
  SyncVar<uint8_t> HP{this, 100, &Unit::OnHPChanged};
  SyncVar<uint8_t> Team{this, 0};
  SyncVar<std::string> Label{this, ""};
  SyncVar<int> Owner{this, -1};

  std::vector<int> hookValues;
  std::vector<std::string> calls;
  std::vector<int> commandSeen;
  int startClient = 0, startLocalPlayer = 0, startAuthority = 0, networkDestroyed = 0;
  int hpAtCall = -1;

  void Fields(FieldVisitor& v) override {
    v("HP", HP);
    v("Team", Team);
    v("Label", Label);
  }
  static void NetOperations(NetOperationTable& t) {
    t.Command("CmdHit", &Unit::CmdHit);
    t.Command("CmdSample", &Unit::CmdSample, 1);
    t.Command("CmdOrdered", &Unit::CmdOrdered);
    t.ClientRpc("RpcBoom", &Unit::RpcBoom);
    t.TargetRpc("TargetHello", &Unit::TargetHello);
  }
  const NetOperationTable& Operations() const override { return NetOperationTable::Of<Unit>(); }

  void OnHPChanged(uint8_t hp) {
    hookValues.push_back(hp);
    HP = hp;
  }
  void CmdHit(int damage) {
    if (SendCommand(&Unit::CmdHit, "CmdHit", damage)) return;
    HP = static_cast<uint8_t>(HP > damage ? HP - damage : 0);
  }
  void CmdSample(int n) {
    if (SendCommand(&Unit::CmdSample, "CmdSample", n)) return;
    commandSeen.push_back(n);
  }
  void CmdOrdered(int n) {
    if (SendCommand(&Unit::CmdOrdered, "CmdOrdered", n)) return;
    commandSeen.push_back(-n);
  }
  void RpcBoom(std::string what) {
    if (SendRpc(&Unit::RpcBoom, "RpcBoom", what)) return;
    calls.push_back("boom " + what);
    hpAtCall = HP;
  }
  void TargetHello(NetworkConnection* conn, int n) {
    if (SendTargetRpc(&Unit::TargetHello, "TargetHello", conn, n)) return;
    calls.push_back(Str("hello ", n));
  }
  void OnStartClient() override { ++startClient; }
  void OnStartLocalPlayer() override { ++startLocalPlayer; }
  void OnStartAuthority() override { ++startAuthority; }
  void OnNetworkDestroy() override { ++networkDestroyed; }
};

// A subclass continues the change bits after its base.
class Tank : public Unit {
public:
  SyncVar<float> Armor{this, 1.0f};
  const NetOperationTable& Operations() const override { return NetOperationTable::Of<Tank>(); }
};

class NetworkLayerTest : public ::testing::TestWithParam<Wire> {
protected:
  NetworkLayerTest() : net(GetParam()) {
    net.registerComponents = [](ComponentRegistry& r) {
      r.Register<Unit>();
      r.Register<Tank>();
    };
    net.assets["templates/player.json"] =
        R"({"name": "player", "components": [{"type": "NetworkIdentity"}, {"type": "Unit"}]})";
    net.assets["templates/crate.json"] =
        R"({"name": "crate", "components": [{"type": "NetworkIdentity"}, {"type": "Unit", "HP": 50}]})";
    net.assets["templates/spawner.json"] =
        R"({"name": "spawner", "components": [{"type": "NetworkIdentity", "ServerOnly": true}, {"type": "Unit"}]})";
    net.managerJson = R"({"type": "NetworkManager", "playerPrefab": {"template": "templates/player.json"},
      "spawnPrefabs": [{"template": "templates/crate.json"}, {"template": "templates/spawner.json"}]})";
  }

  // Every peer's Unit components on objects named `name`.
  static std::vector<Unit*> Units(World& world, const std::string& name) {
    std::vector<Unit*> out;
    for (Unit* u : world.FindObjectsOfType<Unit>())
      if (u->gameObject().Name() == name) out.push_back(u);
    return out;
  }
  Unit* OwnPlayer(World& world) {
    for (Unit* u : world.FindObjectsOfType<Unit>())
      if (u->IsLocalPlayer()) return u;
    return nullptr;
  }
  void StartWithClients(int n) {
    net.StartHost();
    for (int i = 0; i < n; ++i) net.AddClient();
    ASSERT_TRUE(net.Until([&] {
      for (size_t i = 0; i < net.ClientCount(); ++i)
        if (Units(*net.Client(i).world, "player").size() != static_cast<size_t>(n + 1)) return false;
      return Units(*net.Host().world, "player").size() == static_cast<size_t>(n + 1);
    }));
  }
  GameObject* SpawnCrate() {
    World& host = *net.Host().world;
    World::Scope scope(host);
    GameObject* proto = host.LoadTemplate("templates/crate.json");
    GameObject* crate = host.Instantiate(*proto, {1, 2, 3}, Quaternion::Identity());
    return crate;
  }

  NetHarness net;
};

TEST_P(NetworkLayerTest, EveryPlayerHasACharacterAndOnlyItsOwnIsTheLocalPlayer) {
  StartWithClients(2);
  for (size_t i = 0; i < net.ClientCount(); ++i) {
    World& w = *net.Client(i).world;
    Unit* own = OwnPlayer(w);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->startLocalPlayer, 1);
    EXPECT_EQ(own->startAuthority, 1);
    for (Unit* u : Units(w, "player")) {
      EXPECT_EQ(u->startClient, 1);
      EXPECT_TRUE(u->IsClient());
      EXPECT_FALSE(u->IsServer());
    }
  }
  Unit* hostOwn = OwnPlayer(*net.Host().world);
  ASSERT_NE(hostOwn, nullptr);
  EXPECT_TRUE(hostOwn->IsServer());
  EXPECT_TRUE(hostOwn->IsClient());
}

TEST_P(NetworkLayerTest, SyncVarsReachLateJoinersInFullAndLaterOnlyChanges) {
  net.StartHost();
  GameObject* crate = SpawnCrate();
  Unit* unit = crate->GetComponent<Unit>();
  {
    World::Scope scope(*net.Host().world);
    // State set before the spawn travels with it.
    unit->Team = 2;
    unit->Label = "crate";
    ASSERT_TRUE(net.Host().manager->Server().Spawn(crate));
    unit->HP = 40;
  }
  EXPECT_EQ(unit->hookValues, (std::vector<int>{40})) << "on a host the server's write runs the hook";
  net.AddClient();
  ASSERT_TRUE(net.Until([&] { return !Units(*net.Client(0).world, "crate").empty(); }));
  Unit* remote = Units(*net.Client(0).world, "crate").front();
  EXPECT_EQ(remote->HP.Get(), 40);
  EXPECT_EQ(remote->Team.Get(), 2);
  EXPECT_EQ(remote->Label.Get(), "crate");
  EXPECT_TRUE(remote->hookValues.empty()) << "no hook for the initial state";
  EXPECT_EQ(remote->transform().Position(), (Vector3{1, 2, 3}));

  {
    World::Scope scope(*net.Host().world);
    unit->Team = 3;
  }
  net.Frames(10);
  EXPECT_EQ(remote->Team.Get(), 3);
  EXPECT_TRUE(remote->hookValues.empty()) << "only the changed value travelled";
  {
    World::Scope scope(*net.Host().world);
    unit->HP = 7;
    unit->HP = 7;
  }
  EXPECT_EQ(unit->hookValues, (std::vector<int>{40, 7, 7})) << "every server-side write runs the hook";
  net.Frames(10);
  EXPECT_EQ(remote->hookValues, (std::vector<int>{7}));
  EXPECT_EQ(remote->HP.Get(), 7);
}

TEST_P(NetworkLayerTest, ChangeBitsFollowDeclarationOrderAcrossInheritance) {
  Tank tank;
  ASSERT_EQ(tank.SyncVars().size(), 5u);
  EXPECT_EQ(tank.HP.Bit(), 1u);
  EXPECT_EQ(tank.Owner.Bit(), 8u);
  EXPECT_EQ(tank.Armor.Bit(), 16u);
}

TEST_P(NetworkLayerTest, CommandsRunOnTheServerOnlyForTheOwner) {
  StartWithClients(2);
  World& c0 = *net.Client(0).world;
  Unit* own = OwnPlayer(c0);
  {
    World::Scope scope(c0);
    own->CmdHit(30);
  }
  net.Frames(10);
  World& host = *net.Host().world;
  Unit* onServer = nullptr;
  for (Unit* u : Units(host, "player"))
    if (u->netId() == own->netId()) onServer = u;
  ASSERT_NE(onServer, nullptr);
  EXPECT_EQ(onServer->HP.Get(), 70);
  EXPECT_EQ(own->HP.Get(), 70) << "the change came back as state";

  // A command on someone else's character changes nothing and leaves one warning on the server.
  Unit* other = nullptr;
  for (Unit* u : Units(c0, "player"))
    if (!u->IsLocalPlayer()) other = u;
  ASSERT_NE(other, nullptr);
  {
    World::Scope scope(c0);
    other->CmdHit(50);
  }
  net.Frames(10);
  for (Unit* u : Units(host, "player"))
    if (u->netId() == other->netId()) {
      EXPECT_EQ(u->HP.Get(), 100);
    }
  EXPECT_EQ(net.Host().CountLogs("which does not own it: dropped", LogLevel::Warning), 1);

  // Each connection counts its messages by type, both ways: the server got the client's two
  // commands, byte for byte, and the client every state change the server sent it.
  const ConnectionTraffic& sent = net.Client(0).manager->Client().Connection()->Traffic();
  ASSERT_EQ(sent.sentByType.count(msg::Command), 1u);
  EXPECT_EQ(sent.sentByType.at(msg::Command).count, 2u);
  uint64_t commands = 0, commandBytes = 0;
  const NetworkConnection* served = nullptr;
  for (const NetworkConnection* conn : net.Host().manager->Server().Connections()) {
    const auto it = conn->Traffic().receivedByType.find(msg::Command);
    if (it == conn->Traffic().receivedByType.end()) continue;
    commands += it->second.count;
    commandBytes += it->second.bytes;
    served = conn;
  }
  EXPECT_EQ(commands, 2u);
  EXPECT_EQ(commandBytes, sent.sentByType.at(msg::Command).bytes);
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(served->Traffic().sentByType.at(msg::SyncState).count, sent.receivedByType.at(msg::SyncState).count);
  EXPECT_EQ(served->Traffic().sent.bytes, sent.received.bytes);
}

TEST_P(NetworkLayerTest, CallsReachEveryClientAndTheHostsOwnOnTheNextDispatch) {
  StartWithClients(1);
  World& host = *net.Host().world;
  Unit* hostUnit = OwnPlayer(host);
  {
    World::Scope scope(host);
    hostUnit->RpcBoom("now");
    EXPECT_TRUE(hostUnit->calls.empty()) << "the host's own client runs it at its next dispatch";
  }
  net.Frames(5);
  EXPECT_EQ(hostUnit->calls, (std::vector<std::string>{"boom now"}));
  for (Unit* u : Units(*net.Client(0).world, "player"))
    if (u->netId() == hostUnit->netId()) {
      EXPECT_EQ(u->calls, (std::vector<std::string>{"boom now"}));
    }

  // A targeted call reaches only the client that owns the connection.
  Unit* clientOwn = OwnPlayer(*net.Client(0).world);
  Unit* clientOnHost = nullptr;
  for (Unit* u : Units(host, "player"))
    if (u->netId() == clientOwn->netId()) clientOnHost = u;
  ASSERT_NE(clientOnHost, nullptr);
  {
    World::Scope scope(host);
    clientOnHost->TargetHello(clientOnHost->ConnectionToClient(), 5);
  }
  net.Frames(5);
  EXPECT_EQ(clientOwn->calls.back(), "hello 5");
  EXPECT_TRUE(clientOnHost->calls.empty());
}

TEST_P(NetworkLayerTest, StateWrittenBeforeACallArrivesBeforeIt) {
  StartWithClients(1);
  World& host = *net.Host().world;
  Unit* hostUnit = OwnPlayer(host);
  {
    World::Scope scope(host);
    hostUnit->HP = 0;  // a death: the state, then the announcement, in one frame
    hostUnit->RpcBoom("dead");
  }
  net.Frames(5);
  for (Unit* u : Units(*net.Client(0).world, "player"))
    if (u->netId() == hostUnit->netId()) {
      EXPECT_EQ(u->hpAtCall, 0);
    }
}

TEST_P(NetworkLayerTest, WrongSideTextsForEveryKindOfCall) {
  StartWithClients(1);
  World& client = *net.Client(0).world;
  Unit* own = OwnPlayer(client);
  {
    World::Scope scope(client);
    own->RpcBoom("x");
    own->TargetHello(client.GetSystem<NetworkSystem>()->Client().Connection(), 1);
  }
  EXPECT_EQ(net.Client(0).CountLogs("RPC Function RpcBoom called on client.", LogLevel::Error), 1);
  EXPECT_EQ(net.Client(0).CountLogs("TargetRPC Function TargetHello called on client.", LogLevel::Error), 1);

  World& host = *net.Host().world;
  Unit* hostOwn = OwnPlayer(host);
  {
    World::Scope scope(host);
    hostOwn->TargetHello(net.Host().Net().Client().Connection(), 1);
  }
  EXPECT_EQ(net.Host().CountLogs("TargetRPC Function TargetHello called on connection to server", LogLevel::Error), 1);

  // Arriving at the wrong side: a call sent to the server, a command sent to a client.
  auto raw = [](uint16_t type, NetId id, const char* op) {
    NetworkWriter w;
    w.WritePackedUInt32(id);
    w.WritePackedUInt32(0);
    w.WritePackedUInt32(NetOperationId(op));
    w.WriteString("x");
    return MakeMessage(type, w);
  };
  {
    World::Scope scope(client);
    client.GetSystem<NetworkSystem>()->Client().Connection()->SendBytes(raw(msg::Rpc, own->netId(), "RpcBoom"), 0);
  }
  {
    World::Scope scope(host);
    net.Host().Net().Server().Connections().back()->SendBytes(raw(msg::Command, own->netId(), "CmdHit"), 0);
  }
  net.Frames(5);
  EXPECT_EQ(net.Host().CountLogs("RPC RpcBoom called on server.", LogLevel::Error), 1);
  EXPECT_EQ(net.Client(0).CountLogs("Command CmdHit called on client.", LogLevel::Error), 1);

  // A command where no client runs at all.
  World plain("plain");
  World::Scope scope(plain);
  plain.Registry().Register<Unit>();
  auto* lone = plain.CreateGameObject("lone")->AddComponent<Unit>();
  std::vector<LogEntry> logs;
  plain.Logs().Subscribe([&](const LogEntry& e) { logs.push_back(e); });
  lone->CmdHit(5);
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back().message, "Command function CmdHit called on server.");
  EXPECT_EQ(lone->HP.Get(), 100);
}

TEST_P(NetworkLayerTest, SpawnDestroyAndServerOnlyObjects) {
  StartWithClients(1);
  World& host = *net.Host().world;
  GameObject* crate = SpawnCrate();
  GameObject* spawner = nullptr;
  {
    World::Scope scope(host);
    ASSERT_TRUE(net.Host().manager->Server().Spawn(crate));
    spawner = host.Instantiate(*host.LoadTemplate("templates/spawner.json"));
    ASSERT_TRUE(net.Host().manager->Server().Spawn(spawner));
  }
  World& client = *net.Client(0).world;
  ASSERT_TRUE(net.Until([&] { return !Units(client, "crate").empty(); }));
  EXPECT_EQ(Units(client, "crate").front()->HP.Get(), 50) << "template values come along";
  net.Frames(5);
  EXPECT_TRUE(Units(client, "spawner").empty()) << "server-only objects stay on the server";
  {
    World::Scope scope(host);
    host.Destroy(crate);
  }
  ASSERT_TRUE(net.Until([&] { return Units(client, "crate").empty(); }, 30));
}

TEST_P(NetworkLayerTest, SceneChangeWithTheReadyHandshake) {
  net.assets["scenes/arena.json"] = R"({"objects": [{"name": "Ground"}]})";
  StartWithClients(1);
  World& host = *net.Host().world;
  {
    World::Scope scope(host);
    net.Host().manager->ServerChangeScene("arena");
  }
  World& client = *net.Client(0).world;
  ASSERT_TRUE(net.Until([&] { return client.Scenes().ActiveSceneName() == "arena" && client.Find("Ground"); }));
  EXPECT_EQ(host.Scenes().ActiveSceneName(), "arena");
  ASSERT_TRUE(net.Until([&] {
    for (NetworkConnection* c : net.Host().Net().Server().Connections())
      if (!c->IsReady()) return false;
    return true;
  }));
}

TEST_P(NetworkLayerTest, ATemplatesCopyPlacedInASceneIsTheScenesOwnObjectOnEveryPeer) {
  // The crate template is a registered spawnable; its copy in the scene file must still be
  // matched by its place in the scene, not spawned a second time from the template.
  net.assets["scenes/yard.json"] = R"({"objects": [{"template": "templates/crate.json", "name": "Crate"}]})";
  StartWithClients(1);
  World& host = *net.Host().world;
  World& client = *net.Client(0).world;
  {
    World::Scope scope(host);
    net.Host().manager->ServerChangeScene("yard");
  }
  const auto crates = [](World& w) {
    std::vector<NetworkIdentity*> out;
    for (NetworkIdentity* id : w.FindObjectsOfType<NetworkIdentity>(true))
      if (id->gameObject().Name() == "Crate") out.push_back(id);
    return out;
  };
  ASSERT_TRUE(net.Until([&] { return crates(client).size() == 1 && crates(client).front()->IsSpawned(); }));
  net.Frames(10);
  ASSERT_EQ(crates(host).size(), 1u);
  ASSERT_EQ(crates(client).size(), 1u) << "one crate, not the scene's and a spawned copy";
  EXPECT_EQ(crates(client).front()->netId(), crates(host).front()->netId());
  {
    World::Scope scope(host);
    host.Destroy(&crates(host).front()->gameObject());
  }
  EXPECT_TRUE(net.Until([&] { return crates(client).empty(); })) << "the server's destroy reaches the client";
}

TEST_P(NetworkLayerTest, ALeavingClientsCharacterGoesEverywhere) {
  StartWithClients(2);
  {
    World::Scope scope(*net.Client(1).world);
    net.Client(1).manager->StopClient();
  }
  ASSERT_TRUE(net.Until([&] { return Units(*net.Client(0).world, "player").size() == 2; }, 120));
  EXPECT_EQ(Units(*net.Host().world, "player").size(), 2u);
}


TEST_P(NetworkLayerTest, UnderLossTheUnreliableChannelDropsWhileTheReliableOneStaysCompleteAndInOrder) {
  if (GetParam() == Wire::Enet) GTEST_SKIP() << "loopback UDP does not lose packets; the in-process network does";
  StartWithClients(1);
  net.Network().SetFaults(ChannelKind::Unreliable, {.loss = 0.2, .duplicate = 0.05, .reorder = 0.1, .delayMs = 20, .jitterMs = 15});
  net.Network().SetFaults(ChannelKind::ReliableOrdered, {.loss = 0.2, .duplicate = 0.05, .reorder = 0.1, .delayMs = 20, .jitterMs = 15});
  World& client = *net.Client(0).world;
  Unit* own = OwnPlayer(client);
  {
    World::Scope scope(client);
    for (int i = 1; i <= 200; ++i) {
      own->CmdSample(i);
      own->CmdOrdered(i);
    }
  }
  net.Frames(120);
  Unit* onServer = nullptr;
  for (Unit* u : Units(*net.Host().world, "player"))
    if (u->netId() == own->netId()) onServer = u;
  ASSERT_NE(onServer, nullptr);
  std::vector<int> reliable, unreliable;
  for (int v : onServer->commandSeen) (v < 0 ? reliable : unreliable).push_back(v);
  ASSERT_EQ(reliable.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(reliable[i], -(i + 1));
  EXPECT_LT(unreliable.size(), 200u) << "some samples are lost";
  EXPECT_GT(unreliable.size(), 100u);
}

TEST_P(NetworkLayerTest, TheDedicatedFormHasNoCharacterButRunsCommands) {
  net.StartHost(/*dedicated=*/true);
  net.AddClient();
  ASSERT_TRUE(net.Until([&] { return OwnPlayer(*net.Client(0).world) != nullptr; }));
  net.Frames(5);
  EXPECT_EQ(Units(*net.Host().world, "player").size(), 1u) << "only the client's character";
  EXPECT_TRUE(net.Host().manager->IsDedicated());
  // Server-side code may call commands: the dedicated server is a host without a character.
  Unit* onServer = Units(*net.Host().world, "player").front();
  {
    World::Scope scope(*net.Host().world);
    onServer->CmdHit(10);
  }
  EXPECT_EQ(onServer->HP.Get(), 90);
  EXPECT_EQ(net.Host().CountLogs("called on server", LogLevel::Error), 0);
}

TEST_P(NetworkLayerTest, ReplacingAPlayerObjectMovesTheLocalPlayer) {
  StartWithClients(1);
  World& host = *net.Host().world;
  NetworkConnection* conn = nullptr;
  for (NetworkConnection* c : net.Host().Net().Server().Connections())
    if (!c->IsLocal()) conn = c;
  ASSERT_NE(conn, nullptr);
  GameObject* crate = SpawnCrate();
  {
    World::Scope scope(host);
    ASSERT_TRUE(net.Host().manager->Server().Spawn(crate));
  }
  World& client = *net.Client(0).world;
  ASSERT_TRUE(net.Until([&] { return !Units(client, "crate").empty(); }));
  Unit* oldOwn = OwnPlayer(client);
  {
    World::Scope scope(host);
    ASSERT_TRUE(net.Host().manager->Server().ReplacePlayerForConnection(*conn, crate));
  }
  ASSERT_TRUE(net.Until([&] { return OwnPlayer(client) && OwnPlayer(client)->gameObject().Name() == "crate"; }, 30));
  EXPECT_FALSE(oldOwn->IsLocalPlayer());
  EXPECT_EQ(OwnPlayer(client)->startLocalPlayer, 1);
  EXPECT_EQ(conn->PlayerObject(), crate);
}

TEST_P(NetworkLayerTest, CustomMessagesByTypeNumber) {
  StartWithClients(1);
  std::vector<std::string> received;
  net.Client(0).Net().Client().RegisterHandler(48, [&](NetworkConnection&, NetworkReader& r) {
    received.push_back("kick " + r.ReadString());
  });
  net.Host().Net().Server().RegisterHandler(50, [&](NetworkConnection& from, NetworkReader& r) {
    received.push_back(Str("from ", from.Id(), " ", r.ReadPackedUInt32()));
  });
  {
    World::Scope scope(*net.Host().world);
    NetworkWriter w;
    w.WriteString("bye");
    for (NetworkConnection* c : net.Host().Net().Server().Connections())
      if (!c->IsLocal()) c->Send(48, w);
  }
  {
    World::Scope scope(*net.Client(0).world);
    NetworkWriter w;
    w.WritePackedUInt32(9);
    net.Client(0).Net().Client().Send(50, w);
  }
  ASSERT_TRUE(net.Until([&] { return received.size() == 2; }, 30));
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, (std::vector<std::string>{"from 1 9", "kick bye"}));
}

TEST_P(NetworkLayerTest, AConnectionThatKeepsSendingGarbageIsDropped) {
  StartWithClients(1);
  World& client = *net.Client(0).world;
  {
    World::Scope scope(client);
    const std::vector<uint8_t> garbage{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 40; ++i) net.Client(0).Net().Client().Connection()->SendBytes(garbage, 0);
  }
  ASSERT_TRUE(net.Until([&] { return !net.Client(0).Net().Client().IsConnected(); }, 120));
  // One line for the flood, not one per message.
  EXPECT_EQ(net.Host().CountLogs("Malformed message from connection", LogLevel::Warning), 1);
  EXPECT_EQ(net.Host().CountLogs("keeps sending what the server refuses", LogLevel::Warning), 1);
  EXPECT_EQ(net.Host().CountLogs("Network server error 5", LogLevel::Warning), 1);
  ASSERT_TRUE(net.Until([&] { return Units(*net.Host().world, "player").size() == 1; }, 60));
}

TEST_P(NetworkLayerTest, AHostAlreadyInItsOnlineSceneSendsJoinersThere) {
  net.managerJson = R"({"type": "NetworkManager", "onlineScene": "nettest",
    "playerPrefab": {"template": "templates/player.json"}})";
  StartWithClients(1);
  EXPECT_EQ(net.Host().manager->NetworkSceneName(), "nettest");
  EXPECT_NE(OwnPlayer(*net.Client(0).world), nullptr);
}

TEST_P(NetworkLayerTest, ConnectingWhereNobodyListensIsAClientError) {
  if (GetParam() == Wire::Enet) GTEST_SKIP() << "an ENet connect waits for its timeout; the transport tests cover it";
  net.StartHost();
  net.AddClient(/*port=*/9);
  ASSERT_TRUE(net.Until([&] { return !net.Client(0).Net().Client().Active(); }, 30));
  EXPECT_EQ(net.Client(0).CountLogs("Network client error 1", LogLevel::Warning), 1);
}

INSTANTIATE_TEST_SUITE_P(Wires, NetworkLayerTest, ::testing::Values(Wire::InProcess, Wire::Enet),
                         [](const auto& info) { return info.param == Wire::InProcess ? "InProcess" : "Enet"; });

}  // namespace
}  // namespace corvel::test
