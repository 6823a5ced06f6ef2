#include "game/ui/SinglePlayerMatch.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/match/GameLobby.h"
#include "engine/net/NetworkLobbyPlayer.h"
#include "game/match/GameNetwork.h"

namespace corvel {

bool SinglePlayerMatch::Begin(World& world, int level) {
  Corvel& corvel = Corvel::Get();
  GameNetwork* session = corvel.gameNetwork.Get();
  LevelManager* levels = corvel.levelManager.Get();
  if (!session || !levels || !levels->GetLevel(level)) {
    LogWarning(Str("Cannot start a match on level ", level));
    return false;
  }
  if (GameManager* game = corvel.gameManager.Get()) {
    if (game->UserName.empty()) game->UserName = "Player";
    // Characters are found by this identity; a player who never signed in has none yet.
    if (game->UserID.empty()) game->UserID = Str("player-", world.Rand().Range(0, 1 << 30));
  }
  // Nobody joins a match alone: a port the system picks never collides with a server running on
  // the machine. The session's own port stays for the matches others join.
  const int port = session->networkPort;
  session->networkPort = 0;
  session->HostGame(level, false);
  session->networkPort = port;
  if (!session->IsServerActive()) return false;
  GameObject* go = world.CreateGameObject("SinglePlayerMatch");
  go->AddComponent<SinglePlayerMatch>()->level = level;
  return true;
}

void SinglePlayerMatch::Update() {
  GameNetwork* session = Corvel::Get().gameNetwork.Get();
  GameLobby* lobby = GameLobby::instance();
  if (started_ || !session || !lobby || !session->IsServerActive() || !session->IsOnLobby()) return;
  int ready = 0;
  for (const auto& slot : session->lobbySlots)
    if (slot && slot->readyToBegin.Get()) ++ready;
  if (ready == 0 || ready != session->GetLobbyPlayerCount()) return;
  started_ = true;
  lobby->StartMatch();
}

}  // namespace corvel
