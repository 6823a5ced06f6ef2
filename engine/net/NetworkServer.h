#pragma once
// The server side of a world's session: connections, spawned objects, the ready handshake,
// player objects, state sends and message dispatch. A host runs it next to a local client that
// shares its objects.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/MoveSample.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/RefusalLog.h"
#include "engine/net/Transport.h"

namespace corvel {
class GameObject;
class World;
}  // namespace corvel

namespace corvel::net {

class NetworkClient;
class NetworkReader;
class NetworkWriter;
class NetworkSystem;

class NetworkServer {
public:
  using Handler = std::function<void(NetworkConnection&, NetworkReader&)>;

  NetworkServer(World& world, NetworkSystem& system);
  ~NetworkServer();

  // Starts serving over `transport` (null: only the host's local client).
  bool Start(std::unique_ptr<Transport> transport);
  void Stop();
  bool Active() const { return active_; }
  Transport* GetTransport() const { return transport_.get(); }

  // The host's own client, served without a transport.
  NetworkConnection* AddLocalConnection();
  NetworkConnection* LocalConnection() const { return local_.get(); }
  std::vector<NetworkConnection*> Connections() const;
  NetworkConnection* FindConnection(ConnectionId id) const;
  size_t RemoteConnectionCount() const { return remote_.size(); }

  // Spawns a live object on every ready client; `owner` gets authority over it.
  bool Spawn(GameObject* object, NetworkConnection* owner = nullptr);
  // Makes the object `conn`'s player object (spawning it when needed), replacing any other.
  bool AddPlayerForConnection(NetworkConnection& conn, GameObject* player);
  bool ReplacePlayerForConnection(NetworkConnection& conn, GameObject* player);
  NetworkIdentity* Find(NetId id) const;
  const std::map<NetId, Ref<NetworkIdentity>>& Spawned() const { return spawned_; }

  // Scene change: every connection is not ready until it has loaded `scene` and said so.
  void ChangeScene(const std::string& scene);
  const std::string& SceneName() const { return sceneName_; }
  // The scene the server is in already (no load): joining clients are sent there.
  void SetSceneName(const std::string& scene);
  void SetClientReady(NetworkConnection& conn);
  // Spawns the networked objects of a scene that has just loaded on the server.
  void SpawnSceneObjects();

  void RegisterHandler(uint16_t type, Handler handler);
  void SendToAll(uint16_t type, const NetworkWriter& payload, int channel = 0);
  // Calls to all clients of one object: every ready connection, the local one through its queue.
  void SendToReady(std::span<const uint8_t> framed, int channel, bool includeLocal);

  // Events for the network manager.
  std::function<void(NetworkConnection&)> onConnect;
  std::function<void(NetworkConnection&, const std::string& reason)> onDisconnect;
  std::function<void(NetworkConnection&)> onReady;
  std::function<void(NetworkConnection&, int playerControllerId, NetworkReader& extra)> onAddPlayer;
  std::function<void(NetworkConnection&, int playerControllerId)> onRemovePlayer;
  // A connection misbehaved (the code says how) and is being dropped.
  std::function<void(NetworkConnection&, int errorCode)> onError;

  // Something `conn` sent was refused (null: the server's own call was). Logs one line per
  // connection and kind per interval; a connection that keeps sending what is refused is dropped.
  // `kind` is a fixed text of the code, never peer input.
  void Refuse(NetworkConnection* conn, std::string_view kind, const std::string& text, double weight = 1,
              LogLevel level = LogLevel::Warning);

  void Poll();
  // Sends changed state of every spawned object whose send interval has passed (or all of it).
  void SendDirtyState(bool ignoreIntervals = false);
  void SendDirtyStateOf(NetworkIdentity& identity, bool ignoreIntervals);
  // Called by NetworkIdentity when a spawned object goes.
  void Unspawn(NetworkIdentity& identity);

  // Shares a movement sample of `identity` with every ready remote client but `except` (the
  // sender, which has it already). Samples go at the next movement tick, all of them in one
  // unreliable message per client, an object's newest sample of the tick winning. False, and
  // nothing queued, when the compact form cannot carry the sample: send it another way.
  bool ShareMoveSample(NetworkIdentity& identity, const Vector3& position, float headingDegrees,
                       NetworkConnection* except);
  // Seconds between two movement ticks: the state send interval, so samples wait no longer.
  static constexpr double kMoveTickSeconds = 0.1;

private:
  friend class NetworkClient;
  void Dispatch(NetworkConnection& conn, std::span<const uint8_t> packet);
  void HandleCommand(NetworkConnection& conn, NetworkReader& reader);
  void SendSpawn(NetworkConnection& conn, NetworkIdentity& identity);
  void TellOwnership(NetworkConnection& conn, NetworkIdentity& identity, uint8_t flags);
  void StartClientSide(NetworkIdentity& identity);
  void RemoveConnection(ConnectionId id, const std::string& reason);
  void Malformed(NetworkConnection& conn, const std::string& what);
  bool RecentlyUnspawned(NetId id) const;
  double Now() const;
  void SendMoveSamples(bool now);

  World& world_;
  NetworkSystem& system_;
  bool active_ = false;
  std::unique_ptr<Transport> transport_;
  std::map<ConnectionId, std::unique_ptr<NetworkConnection>> remote_;
  std::unique_ptr<NetworkConnection> local_;
  std::vector<std::vector<uint8_t>> localInbox_;  // from the host's own client
  std::map<NetId, Ref<NetworkIdentity>> spawned_;
  std::map<uint16_t, Handler> handlers_;
  std::string sceneName_;
  NetId nextNetId_ = 1;
  std::vector<TransportEvent> events_;
  // Objects destroyed lately: commands still on their way to them are an honest race, not abuse.
  std::deque<std::pair<NetId, double>> recentlyUnspawned_;
  RefusalLog ownRefusals_;
  struct PendingMove {
    MoveSample sample;
    const NetworkConnection* except = nullptr;
  };
  // Ordered by net id: the message carries each id as the step from the previous one.
  std::map<NetId, PendingMove> pendingMoves_;
  uint32_t moveTick_ = 0;
  double lastMoveTick_ = -1e9;
};

}  // namespace corvel::net
