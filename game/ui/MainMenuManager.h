#pragma once
// The menu scene's page switcher: the saved characters ("Home"), the ways to start a match
// ("EnterWorld"), the level and character lists, the internet room list ("FindGame") and the
// empty page "Lobby" that clears the way for the lobby screen. It remembers the chosen level
// across runs and starts matches in one of four ways.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/core/CorvelGameType.h"
#include "game/ui/PanelsManager.h"

namespace corvel {

class CharacterCreatorCanvas;
class RawImage;
class UIText;

class MainMenuManager : public PanelsManager {
public:
  static constexpr const char* kStartSceneKey = "StartScene";

  int SceneStart = 0;
  // Shows the player's user name every frame.
  Ref<UIText> CharacterName;
  Ref<GameObject> Preloader;
  CorvelGameType StartType = CorvelGameType::Single;
  Ref<CharacterCreatorCanvas> characterCreator;
  Ref<GameObject> ExitDialog;
  Ref<GameObject> LOGoutDialog;
  // The chosen level as the start page shows it; each may be absent.
  Ref<UIText> LevelName;
  Ref<UIText> LevelDetail;
  Ref<RawImage> LevelIcon;

  // The menu scene's switcher, or null outside the menu.
  static MainMenuManager* menu();

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void LevelSelected(int index);
  void EnterGame(CorvelGameType type);
  void StartSinglePlayer();
  void HostGameOnline();
  void HostGame();
  void ConnectIP();
  void FindInternetGame();
  void StopFindGame();
  void ConnectingDeny();
  void ExitGame();
  void OpenWebsite(const std::string& url);
  void ShowLogoutDialog();
  void YesButtonClicked();
  void ExitAndLogOff();
  void BtnMoreGame();
  void BtnYscl();
  void BtnLogout();
  // Back to the main screen: every page closes and the main menu panel shows.
  void BackToMainPanel();

private:
  void ShowLevel();

  struct Slot {
    Ref<MainMenuManager> value;
  };
};

}  // namespace corvel
