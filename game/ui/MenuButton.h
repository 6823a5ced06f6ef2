#pragma once
// What a button of the menu's pages does, set in the page's template: one of the page
// switcher's operations, with the page name for the ones that open a page.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class Button;

enum class MenuCommand {
  OpenPage = 0,          // `page`
  OpenPreviousPage = 1,
  BackToMainPanel = 2,
  StartSinglePlayer = 3,
  HostGameOnline = 4,
  HostGameLan = 5,
  ConnectIP = 6,
  FindInternetGame = 7,
};

class MenuButton : public Component {
public:
  MenuCommand command = MenuCommand::OpenPage;
  std::string page;

  void Fields(FieldVisitor& v) override;
  void Start() override;

  // Runs the command on the menu scene's page switcher; nothing outside the menu.
  void Run();

private:
  Ref<Button> button_;
};

}  // namespace corvel
