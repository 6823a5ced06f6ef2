#pragma once
// A World is one peer's universe: its scenes and objects, clock, services and systems. Several
// worlds can live in one process; while a world runs a step (or a test holds a World::Scope),
// World::Current() names it. Whatever the game treats as process-wide lives in a world service.
//
// One frame (Step):
//   starts → fixed steps (FixedUpdate, then systems) → systems' PreUpdate (network dispatch,
//   input) → starts → Update → invokes and routines → LateUpdate → timed destroys that fell
//   due → end-of-frame routines → destructions → scene loads → systems' Render.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/InvokeQueue.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/WorldSystem.h"

namespace corvel {

class PreferenceStore;

// Reads a text asset by its path under assets/ ("scenes/title.json"); empty when missing.
using AssetReader = std::function<std::optional<std::string>(std::string_view path)>;

class World {
public:
  explicit World(std::string name = "", uint32_t randomSeed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  // Makes a world current for the scope's lifetime (tests, setup code outside Step).
  class Scope {
  public:
    explicit Scope(World& world);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    World* previous_;
    LogContext previousLog_;
  };

  const std::string& Name() const { return name_; }
  ComponentRegistry& Registry() { return registry_; }
  Clock& Time() { return clock_; }
  const Clock& Time() const { return clock_; }
  LogHub& Logs() { return logs_; }
  Random& Rand() { return random_; }
  SceneManager& Scenes() { return scenes_; }

  void SetAssetReader(AssetReader reader) { assetReader_ = std::move(reader); }
  std::optional<std::string> ReadAsset(std::string_view path) const;

  // The preference store this world's game reads and writes (may be null in tests).
  PreferenceStore* Preferences() const { return preferences_; }
  void SetPreferences(PreferenceStore* store) { preferences_ = store; }

  // A per-world single instance of T, made on first use; the place for anything the game
  // treats as process-wide.
  template <class T>
  T& Service();

  void AddSystem(std::unique_ptr<WorldSystem> system);
  template <class T>
  T* GetSystem() const;

  // Runs one frame of `unscaledDelta` real seconds.
  void Step(float unscaledDelta);
  // The interface pass: OnGUI on every started, running component that overrides it. The GUI
  // system calls it once per drawn frame, after the world's render.
  void RunGUI();
  // True while Step runs.
  bool InStep() const { return inStep_; }
  // Set while the world shuts down: OnApplicationQuit has run and objects are going.
  bool IsQuitting() const { return quitting_; }
  // Calls OnApplicationQuit everywhere and destroys every object; the destructor does it too.
  void Shutdown();

  // Objects. A new object goes into the active scene, or its parent's.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Copies a live object or a template prototype with every field, remapping references inside
  // the copied tree; the copy wakes inside this call.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  template <class T>
    requires std::is_base_of_v<Component, T>
  T* Instantiate(const T& original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
  // The prototype of the template at `path` under assets/ (loaded once, then cached); null with
  // an error logged when it cannot be read.
  GameObject* LoadTemplate(std::string_view path);

  // Marks at once, takes effect (OnDisable, OnDestroy, memory) at the end of the frame; with a
  // delay, marks when the delay in scaled seconds has passed.
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  // Moves the object's root to the scene that survives scene loads.
  void DontDestroyOnLoad(GameObject* object);

  // Searches of live objects in creation order; inactive objects only when asked for.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Every T in memory: the live objects' (active or not), then those of loaded template
  // prototypes, so that a change made to all of them also shows in later copies.
  template <class T>
  std::vector<T*> FindObjectsOfTypeAll() const;
  // An active object by name, or by path from a root ("Canvas/Panel").
  GameObject* Find(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

  // Every live object (prototypes and half-loaded scenes excluded), in creation order.
  std::vector<GameObject*> AllObjects(bool includeInactive = true) const;

  InvokeQueue& Invokes() { return invokes_; }
  RoutineScheduler& Routines() { return routines_; }

  // Counts every change to a transform of this world (see Transform::UnchangedSince): a reader
  // that finds the count where it left it knows that nothing has moved in between.
  uint64_t TransformChanges() const { return transformChanges_; }
  // Counts every change of what is attached where: a component added or destroyed, an object
  // destroyed or moved to another parent. Lookups up or down the hierarchy may be cached
  // against it.
  uint64_t StructureChanges() const { return structureChanges_; }
  // Whether anyone sees or hears this world. A headless program's worlds do not: cosmetic work
  // (particles, flashes, tracers, impact effects, name tags) skips itself there.
  bool Presents() const { return presents_; }
  void SetPresents(bool presents) { presents_ = presents; }
  // Counts changes of any object's layer.
  uint64_t LayerChanges() const { return layerChanges_; }
  // Counts the frame's phases (each fixed step, Update, LateUpdate): a check that need not run
  // more than once per phase keys on it.
  uint64_t Phase() const { return phase_; }
  // For one reader that wants to visit only what moved (the physics system): once asked for,
  // every changed transform is listed until the reader takes the list. Take returns false when
  // the list is not the whole story (it overflowed, or objects were freed and may still be
  // listed); the reader must then look at everything, and must not follow the listed pointers.
  void LogTransformChanges() { logTransformChanges_ = true; }
  bool TakeTransformChanges(std::vector<Transform*>& out);

private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class SceneManager;
  friend class ObjectTreeBuilder;

  struct ServiceBox {
    virtual ~ServiceBox() = default;
  };
  template <class T>
  struct ServiceOf final : ServiceBox {
    T value{};
  };

  GameObject* NewObject(std::string name, GameObject::State state);
  GameObject* Copy(const GameObject& original, Transform* parent, const Vector3* position, const Quaternion* rotation);
  void Register(Component& component);
  // Runs Awake/OnEnable for an object and its subtree that just became active in the hierarchy.
  void Activate(GameObject& root);
  // Refreshes the active flags below `root` (just made or attached) and wakes what became active.
  void ActivateNew(GameObject& root);
  void ActivateComponent(Component& component);
  void Deactivate(GameObject& root);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void QueueStart(Component& component);
  void MarkDestroyed(GameObject& object);
  void MarkDestroyed(Component& component);
  void RunStarts();
  void RunFixedUpdates();
  void RunUpdates();
  void RunLateUpdates();
  void ProcessTimedDestroys();
  void FlushDestroyed();
  // Calls a handler, logging an exception instead of letting it end the frame.
  template <class Fn>
  void Guarded(Component& component, const char* what, Fn&& fn);

  std::string name_;
  ComponentRegistry registry_;
  Clock clock_;
  LogHub logs_;
  Random random_;
  SceneManager scenes_;
  InvokeQueue invokes_;
  RoutineScheduler routines_;
  AssetReader assetReader_;
  PreferenceStore* preferences_ = nullptr;
  std::map<std::type_index, std::unique_ptr<ServiceBox>> services_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;

  std::vector<std::unique_ptr<GameObject>> objects_;  // live and staged, creation order
  std::vector<std::unique_ptr<GameObject>> prototypes_;
  std::map<std::string, GameObject*, std::less<>> templates_;
  std::vector<std::string> loadingTemplates_;
  std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_, guiUpdaters_;
  std::vector<Ref<Component>> startQueue_;
  std::vector<GameObject*> destroyedObjects_;
  std::vector<Component*> destroyedComponents_;
  struct TimedDestroy {
    double due;
    Ref<Object> target;
  };
  std::vector<TimedDestroy> timedDestroys_;
  bool inStep_ = false;
  bool quitting_ = false;
  bool shutDown_ = false;
  uint64_t transformChanges_ = 0;  // bumped by Transform
  uint64_t structureChanges_ = 0;
  uint64_t layerChanges_ = 0;
  bool presents_ = true;
  uint64_t phase_ = 0;
  bool logTransformChanges_ = false;
  bool transformLogWhole_ = true;
  std::vector<Transform*> transformLog_;
  uint64_t objectsMade_ = 0;
};

// The current world; aborts with a message when code that needs one runs outside every world.
World& CurrentWorld();

template <class T>
T& World::Service() {
  auto& box = services_[std::type_index(typeid(T))];
  if (!box) box = std::make_unique<ServiceOf<T>>();
  return static_cast<ServiceOf<T>*>(box.get())->value;
}

template <class T>
T* World::GetSystem() const {
  for (const auto& system : systems_)
    if (auto* t = dynamic_cast<T*>(system.get())) return t;
  return nullptr;
}

template <class T>
  requires std::is_base_of_v<Component, T>
T* World::Instantiate(const T& original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
  const GameObject& source = original.gameObject();
  size_t index = 0;
  for (const auto& c : source.Components()) {
    if (c.get() == &original) break;
    ++index;
  }
  GameObject* copy = Instantiate(source, position, rotation, parent);
  if (!copy || index >= copy->Components().size()) return nullptr;
  return dynamic_cast<T*>(copy->Components()[index].get());
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (const auto& go : objects_) {
    if (go->state_ != GameObject::State::Live || !go->IsAlive()) continue;
    if (!includeInactive && !go->ActiveInHierarchy()) continue;
    if (T* t = go->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& go : objects_) {
    if (go->state_ != GameObject::State::Live || !go->IsAlive()) continue;
    if (!includeInactive && !go->ActiveInHierarchy()) continue;
    for (T* t : go->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

template <class T>
std::vector<T*> World::FindObjectsOfTypeAll() const {
  std::vector<T*> out = FindObjectsOfType<T>(true);
  for (const auto& go : prototypes_) {
    if (!go->IsAlive()) continue;
    for (T* t : go->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

}  // namespace corvel
