#pragma once
// Worlds with network managers whose session runs through the match maker's relay, as an internet
// match does: the host world creates a match and hosts it over RelayTransport::Host, each client
// world joins it and connects over RelayTransport::Join. Real ENet on 127.0.0.1; the worlds step
// in lockstep with a fixed frame time, and the service is pumped between frames.

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FieldVisitor.h"
#include "engine/net/MatchMakerTestSupport.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "support/NetHarness.h"

namespace corvel::test {

// A networked component with a synchronised value, a command and a call to all clients.
class RelayUnit : public net::NetworkBehaviour {
public:
  net::SyncVar<int> Value{this, 0};
  std::vector<std::string> heard;

  void Fields(FieldVisitor& v) override { v("Value", Value); }
  static void NetOperations(net::NetOperationTable& t) {
    t.Command("CmdRelaySet", &RelayUnit::CmdRelaySet, 3);
    t.ClientRpc("RpcRelayAnnounce", &RelayUnit::RpcRelayAnnounce);
  }
  const net::NetOperationTable& Operations() const override { return net::NetOperationTable::Of<RelayUnit>(); }

  void CmdRelaySet(int value) {
    if (SendCommand(&RelayUnit::CmdRelaySet, "CmdRelaySet", value)) return;
    Value = value;
  }
  void RpcRelayAnnounce(std::string text) {
    if (SendRpc(&RelayUnit::RpcRelayAnnounce, "RpcRelayAnnounce", text)) return;
    heard.push_back(text);
  }
};

class RelaySession {
public:
  static constexpr float kFrame = 1.0f / 60.0f;

  // `pumpService` runs between frames: polls an in-process service, or drains a process's output.
  RelaySession(std::string serviceAddress, uint16_t servicePort, Pump pumpService)
      : address_(std::move(serviceAddress)), port_(servicePort), pumpService_(std::move(pumpService)) {
    assets["templates/relay_player.json"] =
        R"({"name": "player", "components": [{"type": "NetworkIdentity"}, {"type": "RelayUnit"}]})";
    assets["templates/relay_crate.json"] =
        R"({"name": "crate", "components": [{"type": "NetworkIdentity"}, {"type": "RelayUnit", "Value": 3}]})";
  }
  ~RelaySession() {
    for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) it->peer.world.reset();
    host_.peer.world.reset();
  }
  RelaySession(const RelaySession&) = delete;
  RelaySession& operator=(const RelaySession&) = delete;

  std::map<std::string, std::string> assets;
  // Real time slept after each frame, for a service in another process.
  std::chrono::microseconds sleepPerFrame{0};

  Peer& Host() { return host_.peer; }
  Peer& Client(size_t i) { return clients_.at(i).peer; }
  size_t ClientCount() const { return clients_.size(); }
  net::MatchMakerClient& HostMatchMaker() { return *host_.matchMaker; }
  const net::MatchInfo& Match() const { return match_; }
  // What each client's session ended with, in order.
  const std::vector<std::string>& DisconnectReasons(size_t client) const { return clients_.at(client).reasons; }
  net::RelayTransport* HostTransport() {
    return static_cast<net::RelayTransport*>(Host().manager->Server().GetTransport());
  }

  // Creates the match and starts hosting it through the relay.
  ::testing::AssertionResult HostMatch(const std::string& name, uint32_t size, const std::string& password) {
    host_.peer = MakePeer("host");
    host_.matchMaker = StartMatchMaker();
    auto answer = std::make_shared<MatchAnswer>();
    {
      World::Scope scope(*host_.peer.world);
      host_.matchMaker->CreateMatch(name, size, true, password, "", "", 0, 0, Requests::MatchCallback(answer));
    }
    if (!Until([&] { return answer->arrived; })) return ::testing::AssertionFailure() << "no answer to create";
    if (!answer->success) return ::testing::AssertionFailure() << "create failed: " << answer->info;
    match_ = answer->match;
    World::Scope scope(*host_.peer.world);
    std::string error;
    net::TransportLimits limits;
    limits.maxConnections = static_cast<int>(size);
    auto transport = net::RelayTransport::Host(match_, net::DefaultChannels(), limits, error);
    if (!transport) return ::testing::AssertionFailure() << error;
    if (!host_.peer.manager->StartHost(std::move(transport))) return ::testing::AssertionFailure() << "StartHost";
    return ::testing::AssertionSuccess();
  }

  // Adds a client world that joins the match with `password` and connects through the relay.
  ::testing::AssertionResult JoinMatch(const std::string& password) {
    clients_.emplace_back();
    Member& member = clients_.back();
    member.peer = MakePeer(Str("client", clients_.size() - 1));
    member.matchMaker = StartMatchMaker();
    auto answer = std::make_shared<MatchAnswer>();
    {
      World::Scope scope(*member.peer.world);
      member.matchMaker->JoinMatch(match_.networkId, password, "", "", 0, 0, Requests::MatchCallback(answer));
    }
    if (!Until([&] { return answer->arrived; })) return ::testing::AssertionFailure() << "no answer to join";
    if (!answer->success) return ::testing::AssertionFailure() << "join failed: " << answer->info;
    World::Scope scope(*member.peer.world);
    std::string error;
    auto transport = net::RelayTransport::Join(answer->match, net::DefaultChannels(), net::TransportLimits{}, error);
    if (!transport) return ::testing::AssertionFailure() << error;
    if (!member.peer.manager->StartClient(std::move(transport))) return ::testing::AssertionFailure() << "StartClient";
    // Keep the reason the session ends with; the manager's hooks do not carry it.
    net::NetworkClient& client = member.peer.manager->Client();
    auto inner = client.onDisconnect;
    client.onDisconnect = [&member, inner](const std::string& reason) {
      member.reasons.push_back(reason);
      if (inner) inner(reason);
    };
    return ::testing::AssertionSuccess();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (pumpService_) pumpService_();
      Step(host_);
      for (Member& m : clients_) Step(m);
      if (sleepPerFrame.count() > 0) std::this_thread::sleep_for(sleepPerFrame);
    }
  }
  // Steps until `done` holds, at most `maxFrames` frames and 10 s of real time.
  bool Until(const std::function<bool()>& done, int maxFrames = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < maxFrames && std::chrono::steady_clock::now() < deadline; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  static std::vector<RelayUnit*> Units(World& world, const std::string& name) {
    std::vector<RelayUnit*> out;
    for (RelayUnit* u : world.FindObjectsOfType<RelayUnit>())
      if (u->gameObject().Name() == name) out.push_back(u);
    return out;
  }
  static RelayUnit* OwnPlayer(World& world) {
    for (RelayUnit* u : world.FindObjectsOfType<RelayUnit>())
      if (u->IsLocalPlayer()) return u;
    return nullptr;
  }
  static RelayUnit* WithNetId(World& world, const std::string& name, net::NetId id) {
    for (RelayUnit* u : Units(world, name))
      if (u->netId() == id) return u;
    return nullptr;
  }

private:
  struct Member {
    Peer peer;
    std::unique_ptr<net::MatchMakerClient> matchMaker;
    std::vector<std::string> reasons;
  };

  std::unique_ptr<net::MatchMakerClient> StartMatchMaker() {
    auto client = std::make_unique<net::MatchMakerClient>();
    EXPECT_TRUE(client->Start(address_, port_)) << client->LastError();
    return client;
  }

  void Step(Member& m) {
    if (!m.peer.world) return;
    {
      World::Scope scope(*m.peer.world);
      if (m.matchMaker) m.matchMaker->Poll();
    }
    m.peer.world->Step(kFrame);
  }

  Peer MakePeer(const std::string& name) {
    Peer peer;
    peer.world = std::make_unique<World>(name, 11);
    World& world = *peer.world;
    world.SetAssetReader([this](std::string_view path) -> std::optional<std::string> {
      auto it = assets.find(std::string(path));
      if (it == assets.end()) return std::nullopt;
      return it->second;
    });
    world.Logs().Subscribe([logs = peer.logs](const LogEntry& e) { logs->push_back(e); });
    world.Registry().Register<net::NetworkManager>();
    world.Registry().Register<net::NetworkIdentity>();
    world.Registry().Register<RelayUnit>();
    World::Scope scope(world);
    assets["scenes/relaytest.json"] = R"({"objects": [{"name": "Net", "components": [{"type": "NetworkManager",
      "playerPrefab": {"template": "templates/relay_player.json"},
      "spawnPrefabs": [{"template": "templates/relay_crate.json"}]}]}]})";
    EXPECT_TRUE(world.Scenes().LoadScene("relaytest"));
    GameObject* net = world.Find("Net");
    EXPECT_NE(net, nullptr);
    if (net) peer.manager = net->GetComponent<net::NetworkManager>();
    EXPECT_NE(peer.manager, nullptr);
    return peer;
  }

  std::string address_;
  uint16_t port_;
  Pump pumpService_;
  Member host_;
  std::deque<Member> clients_;  // a deque: members stay put, their disconnect hooks point at them
  net::MatchInfo match_;
};

}  // namespace corvel::test
