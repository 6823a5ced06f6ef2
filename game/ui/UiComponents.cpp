/*
 * Hands the registry the interface component classes, one Register call for each type. The panels
 * that UIManager opens depend on this: it builds an object from the template named after the
 * class, then looks for that class on the object's root, and logs an error and destroys the object
 * when it is not there. Classes that code adds directly, as SinglePlayerMatch does with
 * AddComponent, are not in the list.
 */
#include "game/ui/UiComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/ui/AdBtnAnime.h"
#include "game/ui/ButtonAnime.h"
#include "game/ui/CharacterBadge.h"
#include "game/ui/CharacterCreatorCanvas.h"
#include "game/ui/CharactersBadgesRefresher.h"
#include "game/ui/ExitPanel.h"
#include "game/ui/GUICharacterPreset.h"
#include "game/ui/GUICharacterPresetLoader.h"
#include "game/ui/GUIGameRoom.h"
#include "game/ui/GUIGameRoomLoader.h"
#include "game/ui/GUIKillBadgeManager.h"
#include "game/ui/GUILevelPresetSelector.h"
#include "game/ui/GUILevelPresetsLoader.h"
#include "game/ui/GamePanel.h"
#include "game/ui/KillFeedPopup.h"
#include "game/ui/LoadPanel.h"
#include "game/ui/LogoutPanel.h"
#include "game/ui/LostPanel.h"
#include "game/ui/MainMenuManager.h"
#include "game/ui/MainPanel.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MsgPanel.h"
#include "game/ui/PanelInstance.h"
#include "game/ui/PanelsManager.h"
#include "game/ui/PausePanel.h"
#include "game/ui/PlayerHUDCanvas.h"
#include "game/ui/PopUpInfo.h"
#include "game/ui/PopUpPassword.h"
#include "game/ui/Popup.h"
#include "game/ui/SettingPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/Text3D.h"
#include "game/ui/TipsPanel.h"
#include "game/ui/UnlockPanel.h"
#include "game/ui/WinPanel.h"

namespace corvel {

// The calls follow the order of the includes above, so a new type has the same place in both
// lists. Capitals sort before small letters: GUILevelPresetsLoader stands before GamePanel, and
// PopUpPassword before Popup. A type needs both its include and its call, because Register is
// given the class itself as a template argument.
void RegisterUiComponents(ComponentRegistry& registry) {
  registry.Register<AdBtnAnime>();
  registry.Register<ButtonAnime>();
  registry.Register<CharacterBadge>();
  registry.Register<CharacterCreatorCanvas>();
  registry.Register<CharactersBadgesRefresher>();
  registry.Register<ExitPanel>();
  registry.Register<GUICharacterPreset>();
  registry.Register<GUICharacterPresetLoader>();
  registry.Register<GUIGameRoom>();
  registry.Register<GUIGameRoomLoader>();
  registry.Register<GUIKillBadgeManager>();
  registry.Register<GUILevelPresetSelector>();
  registry.Register<GUILevelPresetsLoader>();
  registry.Register<GamePanel>();
  registry.Register<KillFeedPopup>();
  registry.Register<LoadPanel>();
  registry.Register<LogoutPanel>();
  registry.Register<LostPanel>();
  registry.Register<MainMenuManager>();
  registry.Register<MainPanel>();
  registry.Register<MenuButton>();
  registry.Register<MsgPanel>();
  registry.Register<PanelInstance>();
  registry.Register<PanelsManager>();
  registry.Register<PausePanel>();
  registry.Register<PlayerHUDCanvas>();
  registry.Register<PopUpInfo>();
  registry.Register<PopUpPassword>();
  registry.Register<Popup>();
  registry.Register<SettingPanel>();
  registry.Register<StartPanel>();
  registry.Register<Text3D>();
  registry.Register<TipsPanel>();
  registry.Register<UnlockPanel>();
  registry.Register<WinPanel>();
}

}  // namespace corvel
