#pragma once
// The client side of a world's session: the connection to the server, the objects the server
// spawned here, the ready handshake and message dispatch. On a host it is the local client and
// shares the server's objects.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/Transport.h"

namespace corvel {
class World;
}

namespace corvel::net {

class NetworkReader;
class NetworkServer;
class NetworkSystem;
class NetworkWriter;

class NetworkClient {
public:
  using Handler = std::function<void(NetworkConnection&, NetworkReader&)>;

  NetworkClient(World& world, NetworkSystem& system);
  ~NetworkClient();

  // Connects over `transport` (a Connected event makes the connection).
  bool Connect(std::unique_ptr<Transport> transport);
  // The host's own client: connected at once, no transport.
  void ConnectLocal(NetworkServer& server);
  void Disconnect();
  bool Active() const { return active_; }
  bool IsConnected() const { return connection_ != nullptr; }
  bool IsLocal() const { return local_; }
  NetworkConnection* Connection() const { return connection_; }
  Transport* GetTransport() const { return transport_.get(); }

  bool IsReady() const { return connection_ && connection_->IsReady(); }
  // Tells the server this client has loaded its scene and can take spawns.
  void Ready();
  // Asks the server for a player object in slot `playerControllerId`. False when not sent.
  bool AddPlayer(int playerControllerId, const NetworkWriter* extra = nullptr);
  bool RemovePlayer(int playerControllerId);

  NetworkIdentity* Find(NetId id) const;
  const std::map<NetId, Ref<NetworkIdentity>>& Spawned() const { return spawned_; }

  void RegisterHandler(uint16_t type, Handler handler);
  bool Send(uint16_t type, const NetworkWriter& payload, int channel = 0);

  std::function<void(NetworkConnection&)> onConnect;
  // The connection closed, or (when none was made) the attempt failed.
  std::function<void(const std::string& reason)> onDisconnect;
  std::function<void(const std::string& scene)> onSceneChange;

  void Poll();
  // Called by NetworkIdentity when a client-side object goes.
  void Forget(NetworkIdentity& identity);
  // Host: starts the client side of a server object (the objects are shared).
  void StartSharedObject(NetworkIdentity& identity);
  // Applies ownership flags to a client-side object, starting local-player and authority.
  void ApplyOwnership(NetworkIdentity& identity, uint8_t flags);

private:
  friend class NetworkServer;
  void Dispatch(std::span<const uint8_t> packet);
  void HandleSpawn(NetworkReader& reader);
  void HandleCall(NetworkReader& reader, bool targeted);
  void HandleOwner(NetworkReader& reader);
  void HandleMoveSamples(NetworkReader& reader);
  void DestroyUnspawnedSceneObjects();
  void DestroyAllObjects();
  void Malformed(const std::string& what);
  void Close(const std::string& reason);

  World& world_;
  NetworkSystem& system_;
  bool active_ = false;
  bool local_ = false;
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<NetworkConnection> ownConnection_;
  NetworkConnection* connection_ = nullptr;
  std::vector<std::vector<uint8_t>> localInbox_;   // from the host's server
  std::vector<std::vector<uint8_t>>* serverInbox_ = nullptr;
  std::map<NetId, Ref<NetworkIdentity>> spawned_;
  std::map<uint16_t, Handler> handlers_;
  std::vector<TransportEvent> events_;
  int malformed_ = 0;
};

}  // namespace corvel::net
