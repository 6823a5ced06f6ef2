/*
 * Defines the hook's scene-loaded callback with an empty body, so calling it changes nothing.
 */
#include "game/match/GameLobbyHook.h"

namespace corvel {

void GameLobbyHook::OnLobbyServerSceneLoadedForPlayer(net::NetworkLobbyManager&, GameObject&, GameObject&) {}

}  // namespace corvel
