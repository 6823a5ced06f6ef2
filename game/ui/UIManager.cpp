#include "game/ui/UIManager.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

UIManager& UIManager::Instance() { return CurrentWorld().Service<UIManager>(); }

std::string UIManager::TemplatePath(std::string_view resource) {
  // The resource folder is spelled "UI" by the code and "ui" on disk.
  std::string path(resource);
  const size_t slash = path.find('/');
  for (size_t i = 0; i < slash && i < path.size(); ++i)
    path[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
  return path + ".json";
}

bool UIManager::ScreensShown() { return CurrentWorld().Service<Settings>().shown; }

void UIManager::SetScreensShown(World& world, bool shown) { world.Service<Settings>().shown = shown; }

Transform* UIManager::canvasTrans() {
  if (canvas_) return &canvas_->transform();
  World& world = CurrentWorld();
  GameObject* prototype = world.LoadTemplate(TemplatePath("UI/Canvas"));
  if (!prototype) return nullptr;
  GameObject* canvas = world.Instantiate(*prototype);
  world.DontDestroyOnLoad(canvas);
  canvas_ = canvas;
  return &canvas->transform();
}

BasePanel* UIManager::Live(const std::string& key) {
  auto it = panelDic.find(key);
  if (it == panelDic.end()) return nullptr;
  // Destroyed by something else (the whole canvas, in a test): as if hidden.
  if (!it->second) {
    panelDic.erase(it);
    return nullptr;
  }
  return it->second.Get();
}

GameObject* UIManager::Make(const std::string& key) {
  Transform* root = canvasTrans();
  if (!root) return nullptr;
  World& world = CurrentWorld();
  GameObject* prototype = world.LoadTemplate(TemplatePath("UI/" + key));
  if (!prototype) return nullptr;
  // The template's own layout, under the canvas: not where the prototype stood.
  return world.Instantiate(*prototype, root);
}

BasePanel* UIManager::Adopt(const std::string& key, GameObject* object, BasePanel* panel) {
  if (!object) return nullptr;
  if (!panel) {
    LogError(Str("The template UI/", key, " has no ", key, " on its root"));
    CurrentWorld().Destroy(object);
    return nullptr;
  }
  panelDic[key] = panel;
  panel->ShowPanel();
  return panel;
}

void UIManager::HidePanel(const std::string& key) {
  BasePanel* panel = Live(key);
  if (!panel) return;
  Ref<BasePanel> hidden = panel;
  panel->HidePanel([this, key, hidden] {
    LogInfo("删除面板");
    if (!hidden) return;
    CurrentWorld().Destroy(&hidden->gameObject());
    // Only this panel's entry: a panel of the type shown since keeps its own.
    if (auto it = panelDic.find(key); it != panelDic.end() && (!it->second || it->second.Get() == hidden.Get()))
      panelDic.erase(it);
  });
}

}  // namespace corvel
