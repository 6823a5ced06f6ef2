#pragma once
// The game's lobby hook; it adds nothing.

#include "game/match/LobbyHook.h"

namespace corvel {

class GameLobbyHook : public LobbyHook {
public:
  void OnLobbyServerSceneLoadedForPlayer(net::NetworkLobbyManager& manager, GameObject& lobbyPlayer,
                                         GameObject& gamePlayer) override;
};

}  // namespace corvel
