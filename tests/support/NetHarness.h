#pragma once
// Test support: a host world and client worlds in one process, connected over the in-process
// network (or ENet on 127.0.0.1), stepped in lockstep with a fixed frame time.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/net/InProcessNetwork.h"
#include "engine/net/InProcessTransportFactory.h"
#include "engine/net/NetworkManager.h"

namespace corvel::test {

enum class Wire { InProcess, Enet };

struct Peer {
  std::unique_ptr<World> world;
  std::shared_ptr<std::vector<LogEntry>> logs = std::make_shared<std::vector<LogEntry>>();
  net::NetworkManager* manager = nullptr;

  int CountLogs(std::string_view text, LogLevel level = LogLevel::Debug) const {
    int n = 0;
    for (const auto& e : *logs)
      if (e.level >= level && e.message.find(text) != std::string::npos) ++n;
    return n;
  }
  net::NetworkSystem& Net() { return net::NetworkSystem::Of(*world); }
};

class NetHarness {
public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit NetHarness(Wire wire = Wire::InProcess, uint32_t seed = 7) : wire_(wire), network_(seed) {}
  ~NetHarness() {
    // Clients first, so the host sees orderly departures.
    for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) it->world.reset();
    host_.world.reset();
  }

  std::map<std::string, std::string> assets;
  // Registers the test's component classes in every world.
  std::function<void(ComponentRegistry&)> registerComponents;
  // The scene every peer starts in: holds the object "Net" with the network manager, made from
  // `managerJson` (the manager component's fields).
  std::string managerJson = R"({"type": "NetworkManager"})";
  std::string managerType = "NetworkManager";

  Peer& Host() { return host_; }
  Peer& Client(size_t i) { return clients_.at(i); }
  size_t ClientCount() const { return clients_.size(); }
  net::InProcessNetwork& Network() { return network_; }

  // Makes the host world and starts hosting (a dedicated server when `dedicated`).
  void StartHost(bool dedicated = false) {
    host_ = MakePeer("host");
    World::Scope scope(*host_.world);
    ASSERT_TRUE(dedicated ? host_.manager->StartServer() : host_.manager->StartHost());
    if (wire_ == Wire::Enet) port_ = host_.manager->Server().GetTransport()->Port();
  }
  // Adds a client world and starts it connecting; returns its index.
  size_t AddClient(std::optional<uint16_t> port = std::nullopt) {
    clients_.push_back(MakePeer(Str("client", clients_.size())));
    Peer& peer = clients_.back();
    World::Scope scope(*peer.world);
    peer.manager->networkPort = port.value_or(port_);
    EXPECT_TRUE(peer.manager->StartClient());
    return clients_.size() - 1;
  }

  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      network_.Advance(dt);
      if (host_.world) host_.world->Step(dt);
      for (Peer& c : clients_)
        if (c.world) c.world->Step(dt);
    }
  }
  // Steps until `done` holds, at most `maxFrames` frames; returns whether it held.
  bool Until(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

private:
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
    if (registerComponents) registerComponents(world.Registry());
    World::Scope scope(world);
    if (wire_ == Wire::InProcess)
      net::NetworkSystem::Of(world).SetTransportFactory(std::make_shared<net::InProcessTransportFactory>(network_));
    assets["scenes/nettest.json"] =
        Str(R"({"objects": [{"name": "Net", "components": [)", managerJson, "]}]}");
    EXPECT_TRUE(world.Scenes().LoadScene("nettest"));
    GameObject* net = world.Find("Net");
    EXPECT_NE(net, nullptr);
    if (net) peer.manager = net->GetComponent<net::NetworkManager>();
    EXPECT_NE(peer.manager, nullptr);
    if (peer.manager && wire_ == Wire::Enet) peer.manager->networkPort = 0;
    return peer;
  }

  Wire wire_;
  net::InProcessNetwork network_;
  Peer host_;
  std::vector<Peer> clients_;
  uint16_t port_ = 7777;
};

}  // namespace corvel::test
