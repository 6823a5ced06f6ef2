/*
 * Turns a click on a menu page's button into one call on the scene's MainMenuManager. Start
 * subscribes Run to the Button on the same object, and Run picks the call from the command set in
 * the template.
 */
#include "game/ui/MenuButton.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/core/CorvelGameType.h"
#include "game/ui/BasePanel.h"
#include "game/ui/MainMenuManager.h"

namespace corvel {

void MenuButton::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("command", command);
  v("page", page);
}

void MenuButton::Start() {
  button_ = gameObject().GetComponent<Button>();
  if (button_) button_->onClick.Subscribe([this] { Run(); });
}

void MenuButton::Run() {
  MainMenuManager* menu = MainMenuManager::menu();
  // Outside the menu the click does nothing and makes no sound.
  if (!menu) return;
  BasePanel::PlayClick();
  switch (command) {
    case MenuCommand::OpenPage: menu->OpenPanelByName(page); break;
    case MenuCommand::OpenPreviousPage: menu->OpenPreviousPanel(); break;
    case MenuCommand::BackToMainPanel: menu->BackToMainPanel(); break;
    case MenuCommand::StartSinglePlayer: menu->StartSinglePlayer(); break;
    case MenuCommand::HostGameOnline: menu->HostGameOnline(); break;
    // LAN hosting has no call of its own here: it enters the game directly with the HostLan type.
    case MenuCommand::HostGameLan: menu->EnterGame(CorvelGameType::HostLan); break;
    case MenuCommand::ConnectIP: menu->ConnectIP(); break;
    case MenuCommand::FindInternetGame: menu->FindInternetGame(); break;
  }
}

}  // namespace corvel
