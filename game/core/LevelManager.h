#pragma once
// The playable levels, the scene that finished loading last and the loading screen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "game/core/LevelPreset.h"

namespace corvel {

class Scene;

class LevelManager : public Component {
public:
  std::vector<LevelPreset> LevelPresets;
  // Shown as the loading screen; may be absent.
  Ref<GameObject> Preloader;
  // Name of the scene that finished loading last.
  std::string currentLevel;

  static void Messages(MessageTable& t);
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The preset at index, or null when the index is out of range.
  LevelPreset* GetLevel(int index);
  // The first preset whose SceneName is currentLevel, or null.
  LevelPreset* GetCurrentLevel();
  // Shows the loading screen.
  void OnGameIsBegin();
  // Hides the loading screen.
  void OnGameplay();
  bool isSceneCurrentlyLoaded(std::string_view sceneName_no_extention) const;

private:
  void OnSceneLoaded(Scene& scene);

  uint64_t sceneLoadedToken_ = 0;  // 0 while not subscribed
};

}  // namespace corvel
