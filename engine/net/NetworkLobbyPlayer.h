#pragma once
// One connection's presence in the lobby: its slot and its ready-to-begin flag. The lobby
// manager makes one per connection from its lobby-player template and keeps it, on every peer,
// from its creation until the connection leaves; it survives the switch to the play scene.
//
// A game's lobby player derives from this one. Its own sync vars take the change bits after
// slot (1) and readyToBegin (2), and its NetOperations starts with
// NetworkLobbyPlayer::NetOperations(t).

#include <cstdint>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"

namespace corvel::net {

class NetworkLobbyManager;

class NetworkLobbyPlayer : public NetworkBehaviour {
public:
  // Set by the server before the spawn.
  SyncVar<uint8_t> slot{this, 0};
  SyncVar<bool> readyToBegin{this, false, &NetworkLobbyPlayer::OnReadyToBeginChanged};

  // Sent as soon as it changes, so that a ready flag goes out before a scene change it causes.
  NetworkLobbyPlayer() { sendInterval_ = 0; }

  static void NetOperations(NetOperationTable& t);
  const NetOperationTable& Operations() const override { return NetOperationTable::Of<NetworkLobbyPlayer>(); }

  // The ready message, from the client that owns this lobby player (on the server: at once).
  void SendReadyToBeginMessage();
  void SendNotReadyToBeginMessage();
  // Leaves the lobby: the server removes this lobby player and frees its slot.
  void RemovePlayer();

  // Checked on the server: the lobby must be in its lobby scene and hold this player.
  void CmdReadyToBegin(bool ready);

  // Whether this peer's client sees this lobby player as being in the lobby now.
  bool InLobby() const { return inLobby_; }

  // On every client (the host's included): the lobby player is in the lobby scene there, on its
  // start and again after each return to the lobby. Its state has arrived by then.
  virtual void OnClientEnterLobby() {}
  // On every client when it leaves the lobby scene for another one.
  virtual void OnClientExitLobby() {}
  // On every client when the ready flag changes (not for the state a new object arrives with).
  virtual void OnClientReady(bool /*ready*/) {}

  void OnStartClient() override;
  void OnDeserialize(NetworkReader& reader, bool initialState) override;

private:
  friend class NetworkLobbyManager;

  void OnReadyToBeginChanged(bool ready);
  void EnterLobby();
  void ExitLobby();
  // A remote client drops the flag itself on the way back to the lobby, where the server has
  // dropped it too, so the enter-lobby event already sees "not ready".
  void ResetReadyLocally();
  NetworkLobbyManager* Manager() const;

  bool inLobby_ = false;
};

}  // namespace corvel::net
