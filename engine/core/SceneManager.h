#pragma once
// Scenes of a world: loading by name from "scenes/<name>.json", synchronously or over several
// frames, the scene-loaded event, the loaded scenes and the active one. Objects moved to the
// persistent scene survive single-mode loads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/ObjectTreeBuilder.h"
#include "engine/core/Scene.h"

namespace corvel {

class World;

// The handle of a multi-frame load. It reads the file on the first frame, builds the objects on
// the next, and switches scenes on the one after, once activation is allowed.
class AsyncSceneLoad {
public:
  const std::string& SceneName() const { return sceneName_; }
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool Failed() const { return failed_; }
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

private:
  friend class SceneManager;
  std::string sceneName_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  int stage_ = 0;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  bool allowActivation_ = true;
  ObjectTree tree_;
  std::vector<GameObject*> staged_;
  Scene* scene_ = nullptr;
};

class SceneManager {
public:
  explicit SceneManager(World& world);
  ~SceneManager();

  // Loads the scene now, or, while the world is stepping, at the end of this frame. Returns false
  // with an error logged when there is no such scene file.
  bool LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Starts a multi-frame load; null when there is no such scene file.
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys a loaded scene's objects and forgets it.
  bool UnloadScene(std::string_view name);

  Scene* ActiveScene() const { return active_; }
  // The active scene's name; empty before any scene is loaded.
  std::string ActiveSceneName() const;
  bool SetActiveScene(Scene* scene);
  // Loaded scenes in load order (the persistent scene is not one of them).
  std::vector<Scene*> LoadedScenes() const;
  Scene* GetSceneByName(std::string_view name) const;
  Scene& PersistentScene() { return *persistent_; }
  // The scene new objects go to: the active one, or a default one made on demand.
  Scene& SceneForNewObjects();

  // Raised after a scene's objects have woken, before any of them starts.
  Event<Scene&, LoadSceneMode> sceneLoaded;
  Event<Scene&> sceneUnloaded;

  // Called by the world at the end of each frame.
  void ProcessPending();
  // Destroys every scene at world shutdown.
  void Clear();

private:
  static std::string PathOf(std::string_view name);
  bool ReadTree(const std::string& name, ObjectTree& tree);
  Scene* NewScene(const std::string& name);
  // Swaps in a built scene: unloads the others in single mode, wakes the objects, raises the event.
  void Activate(Scene& scene, std::vector<GameObject*>& objects, LoadSceneMode mode);
  void LoadNow(const std::string& name, LoadSceneMode mode);
  void DestroySceneObjects(Scene& scene);

  World& world_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> untitled_;
  Scene* active_ = nullptr;
  int nextHandle_ = 1;
  struct Request {
    std::string name;
    LoadSceneMode mode;
  };
  std::vector<Request> pending_;
  std::vector<std::shared_ptr<AsyncSceneLoad>> async_;
};

}  // namespace corvel
