#pragma once
// The session manager with a lobby: a fixed array of slots, one lobby player per connection made
// from the lobby-player template, ready flags, and the switch of every connection from the lobby
// scene to the play scene once every lobby player is ready.
//
// Subclasses override the OnLobby... hooks. A subclass that overrides a NetworkManager hook
// (OnServerAddPlayer, OnServerDisconnect, OnClientConnect, OnClientSceneChanged ...) calls this
// class's version where it wants the lobby behaviour.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/NetworkManager.h"

namespace corvel::net {

class NetworkLobbyPlayer;

class NetworkLobbyManager : public NetworkManager {
public:
  std::string lobbyScene;
  std::string playScene;
  // Template with a NetworkIdentity and a NetworkLobbyPlayer (or a subclass).
  Ref<GameObject> lobbyPlayerPrefab;
  // The player object of each connection in the play scene; playerPrefab when unset.
  Ref<GameObject> gamePlayerPrefab;
  // Number of slots.
  int maxPlayers = 4;
  // The all-ready event needs at least this many lobby players.
  int minPlayers = 1;
  void Fields(FieldVisitor& v) override;

  // Indexed by slot; empty slots are null. On the server the slots are assigned; a client fills
  // its copy from the lobby players it receives.
  std::vector<Ref<NetworkLobbyPlayer>> lobbySlots;

  // The number of non-empty slots.
  int GetLobbyPlayerCount() const;
  // Server: raises OnLobbyServerPlayersReady when every lobby player is ready (and there are at
  // least minPlayers of them); once per change to "all ready".
  void CheckReadyToBegin();
  // Server: removes the lobby player and frees its slot. Client: asks the server to remove this
  // client's own lobby player (in the lobby scene).
  void RemovePlayer(NetworkLobbyPlayer& player);
  // Server: whether the session's scene is the lobby scene.
  bool IsServerInLobby() const;
  // Client: whether this peer's client is in the lobby scene.
  bool IsClientInLobby() const { return clientInLobby_; }
  // Client: this client's own lobby player, or null.
  NetworkLobbyPlayer* LocalLobbyPlayer() const;

  // ---- server hooks ----
  // Makes the lobby player for `conn`; null (the default) copies lobbyPlayerPrefab. The object
  // needs a NetworkLobbyPlayer and must be a registered spawnable.
  virtual GameObject* OnLobbyServerCreateLobbyPlayer(NetworkConnection& /*conn*/) { return nullptr; }
  // Makes the player object for `conn` in the play scene; null (the default) copies
  // gamePlayerPrefab, or playerPrefab.
  virtual GameObject* OnLobbyServerCreateGamePlayer(NetworkConnection& /*conn*/) { return nullptr; }
  // The game player of a connection that has a lobby player is about to replace the lobby player
  // as its player object; false drops the game player.
  virtual bool OnLobbyServerSceneLoadedForPlayer(NetworkLobbyPlayer& /*lobbyPlayer*/, GameObject& /*gamePlayer*/) {
    return true;
  }
  // A lobby player was removed on request; its slot is free already.
  virtual void OnLobbyServerPlayerRemoved(NetworkConnection& /*conn*/, int /*playerControllerId*/) {}
  // A connection with a lobby player was lost; its slot is free already.
  virtual void OnLobbyServerDisconnect(NetworkConnection& /*conn*/) {}
  // Every lobby player is ready. Default: every connection goes to the play scene.
  virtual void OnLobbyServerPlayersReady();
  // The server has loaded a scene (after the lobby's own work for it).
  virtual void OnLobbyServerSceneChanged(const std::string& /*scene*/) {}
  virtual void OnLobbyStartServer() {}
  virtual void OnLobbyStartHost() {}
  virtual void OnLobbyStopHost() {}

  // ---- client hooks ----
  virtual void OnLobbyStartClient(NetworkClient& /*client*/) {}
  virtual void OnLobbyStopClient() {}
  virtual void OnLobbyClientConnect(NetworkConnection& /*conn*/) {}
  virtual void OnLobbyClientDisconnect(NetworkConnection* /*conn*/) {}
  // The client is in the lobby scene (on joining, and after each return).
  virtual void OnLobbyClientEnter() {}
  // The client left the lobby scene for another one, or the session while in the lobby.
  virtual void OnLobbyClientExit() {}
  // The client is back in the lobby scene after having been in another scene: by the server's
  // scene change (`conn` set), or by a local load after its session ended (`conn` null).
  virtual void OnLobbyClientSceneChanged(NetworkConnection* /*conn*/) {}

  // ---- the layer's hooks, with the lobby behaviour ----
  void Awake() override;
  void OnDestroy() override;
  void OnStartServer() override;
  void OnStopServer() override;
  void OnStartHost() override;
  void OnStopHost() override;
  // In the lobby scene: a lobby player in the first free slot (none when the lobby is full).
  // Elsewhere: the game player, replacing the lobby player as the player object.
  void OnServerAddPlayer(NetworkConnection& conn, int playerControllerId, NetworkReader& extra) override;
  void OnServerRemovePlayer(NetworkConnection& conn, int playerControllerId) override;
  void OnServerDisconnect(NetworkConnection& conn) override;
  void OnServerSceneChanged(const std::string& scene) override;
  void OnStartClient(NetworkClient& client) override;
  void OnStopClient() override;
  void OnClientConnect(NetworkConnection& conn) override;
  void OnClientDisconnect(NetworkConnection* conn) override;
  // Ready, the lobby's enter/exit events, and a player request: a lobby player in the lobby
  // scene unless this client has one, a game player in any other scene.
  void OnClientSceneChanged(NetworkConnection& conn) override;

private:
  friend class NetworkLobbyPlayer;

  void ResetSlots();
  int FindSlot(const NetworkConnection& conn) const;
  void CreateLobbyPlayer(NetworkConnection& conn);
  void CreateGamePlayer(NetworkConnection& conn);
  void FreeSlot(int index);
  // A lobby player started on this peer's client.
  void ClientLobbyPlayerStarted(NetworkLobbyPlayer& player);
  std::vector<NetworkLobbyPlayer*> ClientLobbyPlayers() const;
  void OnAnySceneLoaded(const std::string& scene);

  bool allReady_ = false;
  bool clientInLobby_ = false;
  // The client has been in a scene other than the lobby since it was last there.
  bool returnPending_ = false;
  uint64_t lobbySceneToken_ = 0;
};

}  // namespace corvel::net
