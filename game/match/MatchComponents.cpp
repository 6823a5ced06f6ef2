#include "game/match/MatchComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/match/ChatLog.h"
#include "game/match/NetworkGameplayManager.h"
#include "game/match/PlayerManager.h"
#include "game/match/PlayerSpawner.h"
#include "game/match/PlayersManager.h"
#include "game/match/ScoreManager.h"

namespace corvel {

void RegisterMatchComponents(ComponentRegistry& registry) {
  registry.Register<PlayerManager>();
  registry.Register<NetworkGameplayManager>();
  registry.Register<PlayersManager>();
  registry.Register<ScoreManager>();
  registry.Register<ChatLog>();
  registry.Register<PlayerSpawner>();
}

}  // namespace corvel
