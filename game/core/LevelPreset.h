#pragma once
// One playable level. Its index in LevelManager::LevelPresets is the level index used by the
// menu and the network manager. English and Chinese texts stand side by side, the Chinese one
// with the suffix "ch".

#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace corvel {

enum class LevelType { BattleRoyale = 0, Sandbox = 1, Custom = 2 };

struct LevelPreset {
  std::string LevelName;
  std::string LevelNamech;
  std::string Detail;
  std::string Detailch;
  // The scene to load; also what GetCurrentLevel matches.
  std::string SceneName;
  std::string SceneNamech;
  // Texture path under assets/ of the level picture in the menu.
  std::string Icon;
  // Template of the gameplay manager (the game mode) the host creates in the level.
  Ref<GameObject> GamePlayObject;
  // Texture path under assets/ of the minimap picture.
  std::string Minimap;
  // World size covered by the minimap picture.
  float MinimapSize = 1000;
  LevelType Type = LevelType::BattleRoyale;

  void Fields(FieldVisitor& v) {
    v("LevelName", LevelName);
    v("LevelNamech", LevelNamech);
    v("Detail", Detail);
    v("Detailch", Detailch);
    v("SceneName", SceneName);
    v("SceneNamech", SceneNamech);
    v("Icon", Icon);
    v("GamePlayObject", GamePlayObject);
    v("Minimap", Minimap);
    v("MinimapSize", MinimapSize);
    v("Type", Type);
  }
};

}  // namespace corvel
