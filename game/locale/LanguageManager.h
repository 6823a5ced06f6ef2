#pragma once
// Decides the language once per world from the device's system language and re-applies it to
// every two-language label and image after each scene load. It keeps its object across scene
// loads; a second manager (the first scene opened again) destroys its own object when it wakes.
//
// The language, the "already loaded" flag, a command-line override and the environment to read
// are slots of the world, not globals: each world of a test process decides on its own.

#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "game/locale/Language.h"
#include "game/locale/SystemLanguage.h"

namespace corvel {

class LanguageManager : public Component {
public:
  void Awake() override;
  void OnDestroy() override;

  // Re-applies the language: every image first, then every label, active or not, templates too.
  void ChangLanguge();
  // Scene-loaded listener.
  void loadedEve(Scene& scene, LoadSceneMode mode);

  // The current world's language (English until a manager wakes).
  static Language CurrentLanguage();
  // Whether a manager has woken in the current world.
  static bool IsLoad();

  // Fixes the world's language now and makes its manager use it instead of the system language:
  // the `--language zh|en` flag. Call it before the first scene loads. The text form takes "zh"
  // or "en" (any case) and returns false, changing nothing, for anything else.
  static void SetLanguageOverride(World& world, Language language);
  static bool SetLanguageOverride(World& world, std::string_view code);
  // Where the world's manager reads the system language from; the process's environment unless set.
  static void SetEnvironment(World& world, EnvironmentReader environment);

private:
  static void SetLanguage(World& world, Language language);

  Event<Scene&, LoadSceneMode>::Token loadedToken_ = 0;
};

}  // namespace corvel
