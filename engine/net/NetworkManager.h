#pragma once
// The session component: hosting (a server with its own local client), joining, the dedicated
// form (a host without a local character), stopping, scene changes with the ready handshake,
// add-player requests, player objects and custom messages. Subclasses override the hooks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/net/NetworkSystem.h"

namespace corvel::net {

class NetworkReader;

enum class NetworkError : int { Ok = 0, WrongHost = 1, BadMessage = 5, Timeout = 6, DnsFailure = 11 };

class NetworkManager : public Component {
public:
  std::string networkAddress = "127.0.0.1";
  int networkPort = 7777;
  int maxConnections = 16;
  // Connections one network address may hold at once when hosting; its half-open handshakes may
  // number half as many (at least 4). Many players behind one address (a load run, a LAN party
  // behind one router) need more than the default.
  int connectionsPerAddress = 8;
  // The scene every peer switches to when a session starts, and the one to go back to when it
  // ends; empty: stay where we are.
  std::string onlineScene;
  std::string offlineScene;
  Ref<GameObject> playerPrefab;
  std::vector<Ref<GameObject>> spawnPrefabs;
  bool autoCreatePlayer = true;
  // The session outlives scene changes: keep the manager's object across loads.
  bool dontDestroyOnLoad = true;
  void Fields(FieldVisitor& v) override;

  // The world's running manager, or null.
  static NetworkManager* Get();
  static NetworkManager* Of(World& world);

  void Awake() override;
  void OnDestroy() override;

  bool StartHost();
  // A host without a local player character: the dedicated server.
  bool StartServer();
  bool StartClient();
  // The same starts over a transport the caller made (a relayed match) instead of the factory's:
  // networkAddress and networkPort are not used, the transport brings its own limits (the
  // maxConnections check on arrival still applies). False for null.
  bool StartHost(std::unique_ptr<Transport> transport);
  bool StartServer(std::unique_ptr<Transport> transport);
  bool StartClient(std::unique_ptr<Transport> transport);
  void StopHost();
  void StopServer() { StopHost(); }
  void StopClient();

  bool IsServerActive() const;
  bool IsClientActive() const;
  bool IsNetworkActive() const { return IsServerActive() || IsClientActive(); }
  // Why the last client start ended before it connected, said for a person ("No such host: NAME",
  // "Nobody answered at HOST:PORT", ...); empty while it tries, once it has connected, and before
  // any start. The base OnClientError logs it.
  const std::string& ClientFailure() const { return clientFailure_; }
  bool IsDedicated() const { return dedicated_; }
  // Sends every connection to `scene`; each becomes ready again once it has loaded it.
  void ServerChangeScene(const std::string& scene);
  const std::string& NetworkSceneName() const;

  NetworkSystem& Network() const { return NetworkSystem::Of(world()); }
  NetworkServer& Server() const { return Network().Server(); }
  NetworkClient& Client() const { return Network().Client(); }

  // Server side.
  virtual void OnStartServer() {}
  virtual void OnStopServer() {}
  virtual void OnStartHost() {}
  virtual void OnStopHost() {}
  virtual void OnServerConnect(NetworkConnection&) {}
  virtual void OnServerDisconnect(NetworkConnection&) {}
  virtual void OnServerReady(NetworkConnection&) {}
  // Default: a copy of playerPrefab becomes the connection's player object.
  virtual void OnServerAddPlayer(NetworkConnection& conn, int playerControllerId, NetworkReader& extra);
  virtual void OnServerRemovePlayer(NetworkConnection& conn, int playerControllerId);
  virtual void OnServerSceneChanged(const std::string&) {}
  virtual void OnServerError(NetworkConnection& conn, int errorCode);

  // Client side.
  virtual void OnStartClient(NetworkClient&) {}
  virtual void OnStopClient() {}
  // Default: ready and ask for a player, unless a scene change is coming.
  virtual void OnClientConnect(NetworkConnection& conn);
  virtual void OnClientDisconnect(NetworkConnection* conn);
  virtual void OnClientError(NetworkConnection* conn, int errorCode);
  // Default: ready, and ask for a player if there is none yet.
  virtual void OnClientSceneChanged(NetworkConnection& conn);

protected:
  bool ClientPlayerRequested() const { return playerRequested_; }
  void SetClientPlayerRequested(bool requested) { playerRequested_ = requested; }

private:
  // A null transport: one from the factory.
  bool StartServerSide(std::unique_ptr<Transport> transport);
  bool StartHostAs(bool dedicated, std::unique_ptr<Transport> transport);
  void BindServer();
  void BindClient();
  void OnSceneLoaded(const std::string& scene);
  void RegisterSpawnables();

  bool inCharge_ = false;
  bool dedicated_ = false;
  bool playerRequested_ = false;
  bool clientConnected_ = false;
  // "HOST:PORT" of a client started by address; empty for one over a given transport.
  std::string clientTarget_;
  std::string clientFailure_;
  std::string pendingServerScene_;
  std::string pendingClientScene_;
  uint64_t sceneToken_ = 0;
};

}  // namespace corvel::net
