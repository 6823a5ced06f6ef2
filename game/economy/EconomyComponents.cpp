/*
 * Enters the two reward panels in the registry the caller passes in, so one call covers both.
 */
#include "game/economy/EconomyComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/economy/BrawnPanel.h"
#include "game/economy/GetCoinsPanel.h"

namespace corvel {

void RegisterEconomyComponents(ComponentRegistry& registry) {
  registry.Register<BrawnPanel>();
  registry.Register<GetCoinsPanel>();
}

}  // namespace corvel
