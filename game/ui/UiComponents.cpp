#include "game/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/ui/GUIKillBadgeManager.h"
#include "game/ui/KillFeedPopup.h"
#include "game/ui/PlayerHUDCanvas.h"
#include "game/ui/Popup.h"
#include "game/ui/Text3D.h"

namespace corvel {

void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<PlayerHUDCanvas>();
  registry.Register<GUIKillBadgeManager>();
  registry.Register<KillFeedPopup>();
  registry.Register<Popup>();
  registry.Register<Text3D>();
}

}  // namespace corvel
