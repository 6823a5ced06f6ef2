#include "game/core/GameManager.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"

namespace corvel {

void GameManager::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("UserName", UserName);
  v("UserID", UserID);
  v("CharacterKey", CharacterKey);
  v("PlayerNetID", PlayerNetID);
  v("BotNumber", BotNumber);
  v("BotMax", BotMax);
  v("GameViewType", GameViewType);
  v("IsPlaying", IsPlaying);
  v("IsBattleStart", IsBattleStart);
  v("IsAutoSpawn", IsAutoSpawn);
}

void GameManager::Awake() {
  world().DontDestroyOnLoad(&gameObject());
  LogInfo("过场景不删除");
}

void GameManager::Start() {
  PreferenceStore* prefs = world().Preferences();
  UserName = prefs ? prefs->GetString(kUserNameKey) : std::string();
}

void GameManager::UpdateProfile() {
  if (PreferenceStore* prefs = world().Preferences()) prefs->SetString(kUserNameKey, UserName);
}

void GameManager::StartLoadLevel(const std::string& level) { loadingScene = world().Scenes().LoadSceneAsync(level); }

void GameManager::RestartGame() {
  // Resets the player manager when there is one; nothing else. Arrives with the player manager.
}

void GameManager::QuitGame() {
  // In this order, each skipped when its manager is absent; each is one call on its registry
  // slot and arrives with its manager:
  //   NetworkGameplay: clear the chat log;
  //   playerManager:   reset;
  //   gameNetwork:     disconnect, host or client;
  //   aiManager:       clear the bot target table.
}

}  // namespace corvel
