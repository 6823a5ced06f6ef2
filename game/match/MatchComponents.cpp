#include "game/match/MatchComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/match/PlayerManager.h"

namespace corvel {

void RegisterMatchComponents(ComponentRegistry& registry) { registry.Register<PlayerManager>(); }

}  // namespace corvel
