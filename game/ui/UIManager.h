#pragma once
// The game's own screens by type: one live panel per panel class, made from the template
// "UI/<ClassName>" under the screen canvas "UI/Canvas" (which survives scene loads, so an open
// panel does too), shown with its fade-in and destroyed once its hide animation has finished.
//
//   UIManager::Instance().ShowPanel<SettingPanel>();
//   UIManager::Instance().HidePanel<SettingPanel>();
//
// One manager per world, made on first use and never destroyed; the canvas is loaded when the
// first panel needs it (and again if something destroyed it).

#include <map>
#include <string>
#include <string_view>

#include "engine/core/ComponentType.h"
#include "engine/core/Ref.h"
#include "game/ui/BasePanel.h"

namespace corvel {

class GameObject;
class Transform;
class World;

class UIManager {
public:
  // The current world's manager.
  static UIManager& Instance();

  // Where a resource path of a screen lives: "UI/MainPanel" is assets/ui/MainPanel.json.
  static std::string TemplatePath(std::string_view resource);

  // Whether the scenes put up their screens: only a world a person plays in a window does (the
  // program says so). Elsewhere (headless runs, scripted sessions, tests) the title forwards to
  // the menu at once and neither the menu nor a level shows a panel.
  static bool ScreensShown();
  static void SetScreensShown(World& world, bool shown);

  // The live panel of T, or a new one from its template, shown; null (with an error logged) when
  // the template cannot be made into a T. A panel already live is returned as it is: not shown
  // again.
  template <class T>
  T* ShowPanel() {
    const std::string& key = ComponentType::Of<T>().name;
    if (BasePanel* live = Live(key)) return dynamic_cast<T*>(live);
    GameObject* object = Make(key);
    T* panel = object ? object->GetComponent<T>() : nullptr;
    return static_cast<T*>(Adopt(key, object, panel));
  }
  // Starts the hide animation of T's live panel; when it ends, the panel is destroyed and
  // forgotten. Nothing when T has no live panel.
  template <class T>
  void HidePanel() {
    HidePanel(ComponentType::Of<T>().name);
  }
  template <class T>
  T* GetPanel() {
    return dynamic_cast<T*>(Live(ComponentType::Of<T>().name));
  }

  void HidePanel(const std::string& key);
  // The live panel under a type name, or null.
  BasePanel* Live(const std::string& key);
  // The canvas root the panels go under; loaded on first use. Null when "UI/Canvas" is missing.
  Transform* canvasTrans();

private:
  struct Settings {
    bool shown = false;
  };
  GameObject* Make(const std::string& key);
  BasePanel* Adopt(const std::string& key, GameObject* object, BasePanel* panel);

  Ref<GameObject> canvas_;
  std::map<std::string, Ref<BasePanel>, std::less<>> panelDic;
};

}  // namespace corvel
