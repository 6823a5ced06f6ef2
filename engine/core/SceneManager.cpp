/*
 * Reads scene files into object trees, builds their objects staged, then switches them live
 * together. A synchronous load does this in LoadNow, at once or queued during a step; an async one
 * moves on by at most one stage per ProcessPending call. Both end in Activate, which clears out
 * the old scenes in single mode, settles the active scene and wakes the objects. The persistent
 * and untitled scenes live outside scenes_, so name lookups and the loaded list pass over them.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

using nlohmann::json;

SceneManager::SceneManager(World& world) : world_(world) {
  // Handle 0 is never given out again, as nextHandle_ starts at 1. Being outside scenes_ keeps
  // this scene off the list that a single-mode load unloads.
  persistent_ = std::make_unique<Scene>(world, "DontDestroyOnLoad", 0);
  persistent_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

std::string SceneManager::PathOf(std::string_view name) { return Str("scenes/", name, ".json"); }

bool SceneManager::ReadTree(const std::string& name, ObjectTree& tree) {
  const std::string path = PathOf(name);
  auto text = world_.ReadAsset(path);
  if (!text) {
    LogError(Str("Scene '", name, "' couldn't be loaded: ", path, " not found"));
    return false;
  }
  // With exceptions turned off, malformed text yields a discarded value instead of throwing.
  json file = json::parse(*text, nullptr, false);
  if (file.is_discarded()) {
    LogError(Str("Scene '", name, "' couldn't be loaded: ", path, " is not valid JSON"));
    return false;
  }
  return ObjectTreeBuilder::Parse(world_, file, path, tree);
}

// True means the file was found, not that it parsed: a later parse failure is only logged, and a
// queued load is parsed in ProcessPending.
bool SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!world_.ReadAsset(PathOf(name))) {
    LogError(Str("Scene '", name, "' couldn't be loaded: ", PathOf(name), " not found"));
    return false;
  }
  if (world_.InStep()) {
    pending_.push_back({std::string(name), mode});
    return true;
  }
  LoadNow(std::string(name), mode);
  return true;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  if (!world_.ReadAsset(PathOf(name))) {
    LogError(Str("Scene '", name, "' couldn't be loaded: ", PathOf(name), " not found"));
    return nullptr;
  }
  auto load = std::make_shared<AsyncSceneLoad>();
  load->sceneName_ = std::string(name);
  load->mode_ = mode;
  async_.push_back(load);
  return load;
}

Scene* SceneManager::NewScene(const std::string& name) {
  scenes_.push_back(std::make_unique<Scene>(world_, name, nextHandle_++));
  return scenes_.back().get();
}

void SceneManager::LoadNow(const std::string& name, LoadSceneMode mode) {
  ObjectTree tree;
  if (!ReadTree(name, tree)) return;
  Scene* scene = NewScene(name);
  std::vector<GameObject*> objects = ObjectTreeBuilder::Build(world_, tree, GameObject::State::Staged, scene, nullptr);
  Activate(*scene, objects, mode);
}

void SceneManager::DestroySceneObjects(Scene& scene) {
  // Only parentless objects are handed to Destroy. SetParent gives a subtree its new parent's
  // scene, so the objects below a root belong to the same scene.
  for (GameObject* go : world_.AllObjects(true)) {
    if (go->scene_ != &scene) continue;
    if (!go->transform().Parent()) world_.Destroy(go);
  }
  // The scene record goes now; objects still waiting for the end of the frame forget it.
  for (const auto& go : world_.objects_)
    if (go->scene_ == &scene) go->scene_ = nullptr;
}

void SceneManager::Activate(Scene& scene, std::vector<GameObject*>& objects, LoadSceneMode mode) {
  if (mode == LoadSceneMode::Single) {
    std::vector<Scene*> old;
    // A scene staged by another async load isn't loaded_ yet, so it is left out here and survives
    // the switch.
    for (const auto& s : scenes_)
      if (s.get() != &scene && s->loaded_) old.push_back(s.get());
    if (untitled_) old.push_back(untitled_.get());
    for (Scene* s : old) {
      DestroySceneObjects(*s);
      sceneUnloaded.Raise(*s);
    }
    // The old scene is gone before the new one wakes.
    world_.FlushDestroyed();
    // The records go last because the sceneUnloaded handlers above receive references to them.
    std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) {
      return std::find(old.begin(), old.end(), s.get()) != old.end();
    });
    untitled_.reset();
    active_ = nullptr;
  }
  scene.loaded_ = true;
  if (mode == LoadSceneMode::Single || !active_) active_ = &scene;
  if (mode == LoadSceneMode::Single) world_.clock_.MarkLevelLoaded();
  // Every object of the scene is active before the first one wakes, so an Awake finds the
  // objects of later roots too.
  for (GameObject* go : objects) go->state_ = GameObject::State::Live;
  for (GameObject* go : objects)
    if (!go->transform().Parent()) go->RefreshActiveInHierarchy();
  // An object woken earlier may destroy a later one, so each root is checked just before its turn.
  for (GameObject* go : objects)
    if (go->IsAlive() && !go->transform().Parent()) world_.Activate(*go);
  sceneLoaded.Raise(scene, mode);
}

bool SceneManager::UnloadScene(std::string_view name) {
  Scene* scene = GetSceneByName(name);
  if (!scene) return false;
  DestroySceneObjects(*scene);
  sceneUnloaded.Raise(*scene);
  std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
  if (active_ == scene) {
    // The first loaded scene left takes over; with none, active_ stays null and new objects go to
    // the untitled scene.
    active_ = nullptr;
    for (const auto& s : scenes_)
      if (s->loaded_) {
        active_ = s.get();
        break;
      }
  }
  return true;
}

std::string SceneManager::ActiveSceneName() const { return active_ ? active_->Name() : std::string(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!scene || !scene->loaded_ || scene == persistent_.get()) return false;
  active_ = scene;
  return true;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_)
    if (s->loaded_) out.push_back(s.get());
  return out;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->loaded_ && s->Name() == name) return s.get();
  return nullptr;
}

// active_ stays null when the untitled scene is used, so the next load becomes active even if it
// is additive.
Scene& SceneManager::SceneForNewObjects() {
  if (active_) return *active_;
  if (!untitled_) {
    untitled_ = std::make_unique<Scene>(world_, "Untitled", nextHandle_++);
    untitled_->loaded_ = true;
  }
  return *untitled_;
}

void SceneManager::ProcessPending() {
  // Walks a copy, since code run by Activate may start another async load and grow async_.
  auto loads = async_;
  for (const auto& load : loads) {
    switch (load->stage_) {
      case 0:
        if (!ReadTree(load->sceneName_, load->tree_)) {
          load->failed_ = true;
          load->done_ = true;
          break;
        }
        load->stage_ = 1;
        load->progress_ = 0.3f;
        break;
      case 1:
        load->scene_ = NewScene(load->sceneName_);
        load->staged_ = ObjectTreeBuilder::Build(world_, load->tree_, GameObject::State::Staged, load->scene_, nullptr);
        load->tree_ = ObjectTree{};
        load->stage_ = 2;
        load->progress_ = 0.9f;
        break;
      default:
        // Progress stays at 0.9 until activation is allowed; the flag is looked at again on the
        // next call.
        if (!load->allowActivation_) break;
        Activate(*load->scene_, load->staged_, load->mode_);
        load->staged_.clear();
        load->progress_ = 1.0f;
        load->done_ = true;
        break;
    }
  }
  std::erase_if(async_, [](const std::shared_ptr<AsyncSceneLoad>& l) { return l->done_; });

  // Taking the list first lets a LoadScene queued during these loads wait for the next call
  // instead of changing the vector being walked.
  auto requests = std::move(pending_);
  pending_.clear();
  for (const Request& r : requests) LoadNow(r.name, r.mode);
}

void SceneManager::Clear() {
  // An async load keeps a raw pointer to its scene, so the loads are dropped along with the
  // scenes.
  async_.clear();
  pending_.clear();
  scenes_.clear();
  untitled_.reset();
  active_ = nullptr;
}

}  // namespace corvel
