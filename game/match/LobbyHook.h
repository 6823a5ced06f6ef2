#pragma once
// A place for a game to act when a lobby player's game player is made in the level; empty.

#include "engine/core/Component.h"

namespace corvel {

namespace net {
class NetworkLobbyManager;
}

class LobbyHook : public Component {
public:
  virtual void OnLobbyServerSceneLoadedForPlayer(net::NetworkLobbyManager& manager, GameObject& lobbyPlayer,
                                                 GameObject& gamePlayer);
};

}  // namespace corvel
