#pragma once
// The player's identity, the bot count, the view type, the match flags and the way out of a
// match. Lives on the persistent manager object.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace corvel {

class AsyncSceneLoad;

enum class GameView { FPS = 0, TPS = 1, Both = 2 };

class GameManager : public Component {
public:
  static constexpr std::string_view kUserNameKey = "user_name";

  std::string UserName;
  std::string UserID;
  std::string CharacterKey;
  // Network id of this device's player connection; -1 while not connected.
  int PlayerNetID = -1;
  int BotNumber = 1;
  int BotMax = 20;
  GameView GameViewType = GameView::FPS;
  std::shared_ptr<AsyncSceneLoad> loadingScene;
  bool IsPlaying = false;
  bool IsBattleStart = false;
  bool IsAutoSpawn = true;
  // The layer of the characters' hit boxes: rays find them, and they touch nothing, so a
  // character's own boxes inside its capsule cost no contact work.
  int HitboxLayer = 10;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  // Stores UserName under "user_name".
  void UpdateProfile();
  // Starts loading the named scene over several frames; the handle goes to loadingScene.
  void StartLoadLevel(const std::string& level);
  void RestartGame();
  // Leaves the match: clears the chat log, resets the player manager, disconnects, clears the
  // bot targets, each step only where its manager exists.
  void QuitGame();
};

}  // namespace corvel
