/*
 * Connects the menu's pages and buttons with the network session. Awake registers the instance in
 * a slot of its world that menu() reads, and SceneStart holds the chosen level, which ShowLevel
 * displays and EnterGame hosts. The methods that start a match first set up or stop the
 * match-maker where their kind of match needs it, then meet in EnterGame, which branches on the
 * type.
 */
#include "game/ui/MainMenuManager.h"

#include "engine/app/Application.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UIText.h"
#include "game/core/CharacterManager.h"
#include "game/core/Corvel.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/MouseLock.h"
#include "game/items/LinkActive.h"
#include "game/locale/LanguageChoice.h"
#include "game/match/GameNetwork.h"
#include "game/match/PlayerSpawnInfo.h"
#include "game/platform/AdShow.h"
#include "game/ui/CharacterCreatorCanvas.h"
#include "game/ui/MainPanel.h"
#include "game/ui/UIManager.h"

namespace corvel {

MainMenuManager* MainMenuManager::menu() { return CurrentWorld().Service<Slot>().value.Get(); }

void MainMenuManager::Fields(FieldVisitor& v) {
  PanelsManager::Fields(v);
  v("SceneStart", SceneStart);
  v("CharacterName", CharacterName);
  v("Preloader", Preloader);
  v("StartType", StartType);
  v("characterCreator", characterCreator);
  v("ExitDialog", ExitDialog);
  v("LOGoutDialog", LOGoutDialog);
  v("LevelName", LevelName);
  v("LevelDetail", LevelDetail);
  v("LevelIcon", LevelIcon);
}

void MainMenuManager::Awake() { world().Service<Slot>().value = this; }

void MainMenuManager::Start() {
  if (GameManager* game = Corvel::Get().gameManager.Get()) game->IsPlaying = false;
  MouseLock::SetMouseLocked(false);
  if (!characterCreator) characterCreator = world().FindObjectOfType<CharacterCreatorCanvas>();
  // A stored choice replaces the value from the scene, and with a store but no saved key the index
  // becomes 0; without a store the field keeps its value.
  if (PreferenceStore* store = world().Preferences()) SceneStart = store->GetInt(kStartSceneKey, 0);
  ShowLevel();
}

void MainMenuManager::Update() {
  if (!CharacterName) return;
  if (GameManager* game = Corvel::Get().gameManager.Get()) CharacterName->text = game->UserName;
}

void MainMenuManager::OnDestroy() {
  Slot& slot = world().Service<Slot>();
  // Cleared just when the slot still holds this object, so a menu that has registered since stays
  // reachable.
  if (slot.value.Get() == this) slot.value = nullptr;
}

void MainMenuManager::LevelSelected(int index) {
  SceneStart = index;
  if (PreferenceStore* store = world().Preferences()) store->SetInt(kStartSceneKey, index);
  ShowLevel();
}

void MainMenuManager::ShowLevel() {
  LevelManager* levels = Corvel::Get().levelManager.Get();
  // An index with no level leaves the old texts and picture in place.
  const LevelPreset* level = levels ? levels->GetLevel(SceneStart) : nullptr;
  if (!level) return;
  const bool chinese = IsChineseLanguage();
  if (LevelName) LevelName->text = chinese ? level->LevelNamech : level->LevelName;
  if (LevelDetail) LevelDetail->text = chinese ? level->Detailch : level->Detail;
  if (LevelIcon && !level->Icon.empty()) LevelIcon->texture = level->Icon;
}

void MainMenuManager::EnterGame(CorvelGameType type) {
  StartType = type;
  // SetCharacter runs before the single case reads CharacterIndex, UserName and CharacterKey, and
  // it runs even if there is no session.
  if (characterCreator) characterCreator->SetCharacter();
  const Corvel& corvel = Corvel::Get();
  GameNetwork* session = corvel.gameNetwork.Get();
  if (!session) return;
  switch (type) {
    case CorvelGameType::Connect:
      LogInfo("Menu select > Connect Game");
      session->JoinGame();
      break;
    case CorvelGameType::HostOnline:
      LogInfo("Menu select > Host Game Online");
      session->HostGame(SceneStart, true);
      OpenPanelByName("Lobby");
      break;
    case CorvelGameType::HostLan:
      LogInfo("Menu select > Host Game");
      session->HostGame(SceneStart, false);
      // The lobby page opens for a LAN match if the server is active after HostGame; a failed
      // start leaves the current page up.
      if (session->IsServerActive()) OpenPanelByName("Lobby");
      break;
    case CorvelGameType::Single: {
      LogInfo("Menu select > Single Game");
      GameManager* game = corvel.gameManager.Get();
      const CharacterManager* characters = corvel.characterManager.Get();
      if (game) {
        // A player who never made a character still has a name and an identity to be found by.
        if (game->UserName.empty()) game->UserName = "Player";
        // An existing ID is kept. A generated one looks like "player-123456" and stays in the
        // GameManager, so the next single match finds it there.
        if (game->UserID.empty()) game->UserID = Str("player-", world().Rand().Range(0, 1 << 30));
      }
      PlayerSpawnInfo player;
      player.CharacterIndex = characters ? characters->CharacterIndex : 0;
      player.PlayerName = game ? game->UserName : "";
      player.PlayerTeam = 0;
      player.UserID = game ? game->UserID : "";
      player.CharacterKey = game ? game->CharacterKey : "";
      // The spawn list is handed over before hosting, and StartServerGame follows once the server
      // is active.
      session->AssignPlayersToSpawn(std::vector<PlayerSpawnInfo>{player});
      // Nobody joins a match alone: a port the system picks never collides with a server running
      // on the machine. The session's own port stays for the matches others join.
      const int port = session->networkPort;
      // If networkPort was 7777, HostGame sees 0 and the field is 7777 again afterwards, whether
      // or not the server came up.
      session->networkPort = 0;
      session->HostGame(SceneStart, false);
      session->networkPort = port;
      if (session->IsServerActive()) session->StartServerGame();
      break;
    }
  }
}

void MainMenuManager::StartSinglePlayer() {
  if (!Corvel::Get().gameManager) return;
  StopFindGame();
  EnterGame(CorvelGameType::Single);
}

void MainMenuManager::HostGameOnline() {
  GameNetwork* session = Corvel::Get().gameNetwork.Get();
  if (!session) return;
  // The match-maker is started first, since EnterGame hosts at once with the online flag set.
  session->StartMatchMaker();
  EnterGame(CorvelGameType::HostOnline);
}

// Starts a single match like StartSinglePlayer, but with an advert call first and without
// requiring a GameManager; if there is none, EnterGame passes an empty name and ID.
void MainMenuManager::HostGame() {
  AdShow::AdStartToGame();
  StopFindGame();
  EnterGame(CorvelGameType::Single);
}

void MainMenuManager::ConnectIP() { EnterGame(CorvelGameType::Connect); }

void MainMenuManager::FindInternetGame() {
  // Started before the page opens, because the room list asks the session for rooms when it starts
  // or is enabled again.
  if (GameNetwork* session = Corvel::Get().gameNetwork.Get()) session->StartMatchMaker();
  OpenPanelByName("FindGame");
}

void MainMenuManager::StopFindGame() {
  if (GameNetwork* session = Corvel::Get().gameNetwork.Get()) session->StopMatchMaker();
}

void MainMenuManager::ConnectingDeny() {
  if (GameNetwork* session = Corvel::Get().gameNetwork.Get()) session->Disconnect();
}

void MainMenuManager::ExitGame() {
  if (GameNetwork* session = Corvel::Get().gameNetwork.Get()) session->Disconnect();
  Application::Get().Quit();
}

void MainMenuManager::OpenWebsite(const std::string& url) { LinkActive::Open(url); }

void MainMenuManager::ShowLogoutDialog() {
  if (LOGoutDialog) LOGoutDialog->SetActive(true);
  AdShow::AdCom();
}

void MainMenuManager::YesButtonClicked() { AdShow::AdQuit(); }

// Closes whichever of the two dialogs exist and calls AdHome; the method itself neither quits nor
// disconnects, unlike ExitGame.
void MainMenuManager::ExitAndLogOff() {
  if (ExitDialog) ExitDialog->SetActive(false);
  if (LOGoutDialog) LOGoutDialog->SetActive(false);
  AdShow::AdHome();
}

void MainMenuManager::BtnMoreGame() { AdShow::AdMore(); }
void MainMenuManager::BtnYscl() { AdShow::AdYscl(); }
void MainMenuManager::BtnLogout() { AdShow::AdLogout(); }

void MainMenuManager::BackToMainPanel() {
  CloseAllPanels();
  // Reset along with the closing, so no closed page still counts as the current one.
  currentPanel = nullptr;
  if (UIManager::ScreensShown()) UIManager::Instance().ShowPanel<MainPanel>();
}

}  // namespace corvel
