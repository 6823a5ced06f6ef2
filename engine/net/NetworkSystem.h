#pragma once
// A world's networking: its server and client halves, the spawnable templates, how transports
// are made, and the points of the frame where messages are read and state is sent.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/Transport.h"

namespace corvel {
class GameObject;
class World;
}  // namespace corvel

namespace corvel::net {

class InProcessNetwork;

// Makes transports: ENet by default, the in-process network in tests.
class TransportFactory {
public:
  virtual ~TransportFactory() = default;
  virtual std::unique_ptr<Transport> Listen(uint16_t port, const std::vector<ChannelKind>& channels,
                                            const TransportLimits& limits, std::string& error) = 0;
  virtual std::unique_ptr<Transport> Connect(const std::string& address, uint16_t port,
                                             const std::vector<ChannelKind>& channels, const TransportLimits& limits,
                                             std::string& error) = 0;
};

class NetworkSystem final : public WorldSystem {
public:
  // The world's network system, made and added on first use.
  static NetworkSystem& Of(World& world);

  explicit NetworkSystem(World& world);
  ~NetworkSystem() override;

  NetworkServer& Server() { return server_; }
  NetworkClient& Client() { return client_; }
  World& GetWorld() { return world_; }

  void SetTransportFactory(std::shared_ptr<TransportFactory> factory) { factory_ = std::move(factory); }
  TransportFactory& Factory();

  // Templates every peer registers in the same order; their asset ids (template paths) name
  // them on the wire. False (and an error) for a template without a network identity.
  bool RegisterSpawnable(GameObject* prototype);
  GameObject* FindSpawnable(uint32_t assetHash) const;
  static uint32_t AssetHash(const std::string& assetId);

  void PreUpdate(World&) override;
  void LateUpdate(World&) override;
  void Shutdown(World&) override;

private:
  void OnSceneLoaded(const std::string& scene);

  World& world_;
  NetworkServer server_;
  NetworkClient client_;
  std::shared_ptr<TransportFactory> factory_;
  std::map<uint32_t, Ref<GameObject>> spawnables_;
  uint64_t sceneToken_ = 0;
};

}  // namespace corvel::net
