/*
 * Drives a world's objects from creation through their handlers to their release. New objects are
 * built whole, then woken by ActivateNew, which queues their Start for the next RunStarts; the
 * update passes then call those that are started and running. Destruction has two stages:
 * MarkDestroyed flags things dead at once, and FlushDestroyed later runs the last handlers and
 * frees the memory, so raw pointers in the updater lists hold until then. Flags on each component
 * (awakened, enabled called, start queued, started) keep handlers paired and from repeating.
 * Handlers may create, disable or destroy objects, which is why loops here walk by index or over
 * copies.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "engine/core/ObjectTreeBuilder.h"

namespace corvel {

namespace {
// One per thread: a world made current on one thread is not current on another.
thread_local World* currentWorld = nullptr;
}  // namespace

World* World::Current() { return currentWorld; }

// Returns a reference, so there is no null to report; callers that can do without a world use
// World::Current() instead.
World& CurrentWorld() {
  if (!currentWorld) {
    LogSinks::Write(LogLevel::Error, "[Error] no current world: world-wide state used outside a world's step or scope");
    std::abort();
  }
  return *currentWorld;
}

// Saves the previous world and log context together, so scopes nest: Step inside a test's scope
// hands the test's world back when it ends. The saved pointer is raw, so the outer world must
// outlive the inner scope.
World::Scope::Scope(World& world) : previous_(currentWorld), previousLog_(LogContext::Current()) {
  currentWorld = &world;
  LogContext::Current() = LogContext{&world.logs_, world.name_};
}

World::Scope::~Scope() {
  currentWorld = previous_;
  LogContext::Current() = previousLog_;
}

// scenes_ receives this world while members declared after it, such as objects_, are not
// constructed yet; its constructor may keep the reference but must not use them.
World::World(std::string name, uint32_t randomSeed) : name_(std::move(name)), random_(randomSeed), scenes_(*this) {}

// Runs while every member still exists, so the last handlers can use the clock, the services and
// the log. Does nothing after an explicit Shutdown.
World::~World() { Shutdown(); }

std::optional<std::string> World::ReadAsset(std::string_view path) const {
  // Calling an empty std::function throws; a world without a reader reports every asset as missing
  // instead.
  if (!assetReader_) return std::nullopt;
  return assetReader_(path);
}

void World::AddSystem(std::unique_ptr<WorldSystem> system) { systems_.push_back(std::move(system)); }

// The exception stops here, so the remaining handlers of the pass still run. The log line reads
// like "Mover.Update on 'Crate': reason"; anything not derived from std::exception is logged
// without a reason.
template <class Fn>
void World::Guarded(Component& component, const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    LogMessage(LogLevel::Exception, Str(component.Type().name, ".", what, " on '", component.Name(), "': ", e.what()));
  } catch (...) {
    LogMessage(LogLevel::Exception, Str(component.Type().name, ".", what, " on '", component.Name(), "' failed"));
  }
}

// ---- objects ------------------------------------------------------------------------------

GameObject* World::NewObject(std::string name, GameObject::State state) {
  auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), state));
  // Incremented before use, so the first object gets 1.
  go->creationIndex_ = ++objectsMade_;
  auto transform = std::make_unique<Transform>();
  transform->gameObject_ = go.get();
  transform->type_ = &ComponentType::Of<Transform>();
  // Marked awake from the start, so ActivateComponent never calls Awake on this Transform.
  transform->awakened_ = true;
  go->transform_ = transform.get();
  go->components_.push_back(std::move(transform));
  GameObject* raw = go.get();
  // Prototypes live in their own list, which keeps them out of the searches and the shutdown
  // handlers that walk objects_.
  if (state == GameObject::State::Prototype) prototypes_.push_back(std::move(go));
  else objects_.push_back(std::move(go));
  return raw;
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  GameObject* go = NewObject(std::move(name), GameObject::State::Live);
  go->scene_ = &scenes_.SceneForNewObjects();
  if (parent) go->transform_->SetParent(parent, false);
  // Comes after parenting because whether the object is active depends on its parents too.
  ActivateNew(*go);
  return go;
}

// A type is listed only for the handlers it has, so the others cost nothing per frame. Appending
// makes each pass run in order of registration.
void World::Register(Component& c) {
  if (c.type_->hasUpdate) updaters_.push_back(&c);
  if (c.type_->hasFixedUpdate) fixedUpdaters_.push_back(&c);
  if (c.type_->hasLateUpdate) lateUpdaters_.push_back(&c);
  if (c.type_->hasOnGUI) guiUpdaters_.push_back(&c);
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
  return Copy(original, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent) {
  return Copy(original, parent, &position, &rotation);
}

// Position and rotation come as a pair: either both are null, or both are set.
GameObject* World::Copy(const GameObject& original, Transform* parent, const Vector3* position,
                        const Quaternion* rotation) {
  if (!original.IsAlive()) {
    LogError("The object to instantiate is null or destroyed");
    return nullptr;
  }
  // Waking the copy runs handlers, which may ask for the current world even when this is called
  // outside Step.
  Scope scope(*this);
  // The original is captured in full before anything is built, so copying an object under itself
  // does not copy the growing copy.
  ObjectTree tree = ObjectTreeBuilder::Snapshot(original);
  Scene* scene = parent ? parent->gameObject().scene_ : &scenes_.SceneForNewObjects();
  std::vector<GameObject*> objects = ObjectTreeBuilder::Build(*this, tree, GameObject::State::Live, scene, parent);
  if (objects.empty()) return nullptr;
  // Placed before waking, so Awake and OnEnable already see the final position.
  if (position) objects.front()->transform_->SetPositionAndRotation(*position, *rotation);
  ActivateNew(*objects.front());
  return objects.front();
}

// Returns the cached prototype, or reads, parses and builds it. Failures are not cached: a later
// call for the same path tries again.
GameObject* World::LoadTemplate(std::string_view path) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second;
  const std::string key(path);
  // Holds the paths being parsed. If parsing a loads b and b asks for a again, a is still listed,
  // and the load ends with an error instead of recursing without end.
  if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), key) != loadingTemplates_.end()) {
    LogError(Str("Template ", key, " contains itself"));
    return nullptr;
  }
  auto text = ReadAsset(key);
  if (!text) {
    LogError(Str("Template ", key, " not found"));
    return nullptr;
  }
  // With exceptions turned off, the parser returns a discarded value for bad JSON, tested next.
  nlohmann::json file = nlohmann::json::parse(*text, nullptr, false);
  if (file.is_discarded()) {
    LogError(Str("Template ", key, " is not valid JSON"));
    return nullptr;
  }
  loadingTemplates_.push_back(key);
  ObjectTree tree;
  const bool parsed = ObjectTreeBuilder::Parse(*this, file, key, tree);
  loadingTemplates_.pop_back();
  if (!parsed || tree.nodes.empty()) return nullptr;
  if (tree.nodes.size() > 1 && tree.nodes[1].parent < 0) {
    LogError(Str("Template ", key, " must hold one root object"));
    return nullptr;
  }
  // Registered before its fields are read: a field that names a template referring back to this
  // one (an item and the held object that uses it up) finds it instead of building it again.
  std::vector<GameObject*> objects =
      ObjectTreeBuilder::Build(*this, tree, GameObject::State::Prototype, nullptr, nullptr, [&](GameObject& root) {
        root.templatePath_ = key;
        templates_[key] = &root;
      });
  return objects.front();
}

// ---- activation ---------------------------------------------------------------------------

void World::ActivateNew(GameObject& root) {
  root.RefreshActiveInHierarchy();
  Activate(root);
}

// Runs Awake once in a component's life, even if it is disabled, and OnEnable only if it is
// enabled.
void World::ActivateComponent(Component& c) {
  GameObject& go = *c.gameObject_;
  if (!c.IsAlive() || !go.activeInHierarchy_) return;
  if (!c.awakened_) {
    // Set before the call, so an Awake that switches its object off and on does not run a second
    // time.
    c.awakened_ = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
  }
  // Tested again because Awake may have destroyed the component, disabled it or deactivated its
  // object.
  if (c.enabled_ && !c.enabledCalled_ && c.IsAlive() && go.activeInHierarchy_) EnableComponent(c);
}

void World::Activate(GameObject& go) {
  if (!go.IsAlive() || !go.activeInHierarchy_) return;
  // By index with the size read each time: a handler may add components, which can move the
  // vector's storage.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    ActivateComponent(*go.components_[i]);
    if (!go.activeInHierarchy_) return;  // a handler deactivated it
  }
  const auto children = go.transform_->children_;  // handlers may re-parent
  for (Transform* child : children) Activate(child->gameObject());
}

// Expects the active flags to be refreshed already: an object still active in the hierarchy is
// left alone with everything below it. Going over an inactive subtree again calls no handler, as
// DisableComponent skips what is not enabled.
void World::Deactivate(GameObject& go) {
  if (go.activeInHierarchy_) return;
  routines_.StopAllOn(go);
  for (size_t i = 0; i < go.components_.size(); ++i) DisableComponent(*go.components_[i]);
  const auto children = go.transform_->children_;
  for (Transform* child : children) Deactivate(child->gameObject());
}

void World::EnableComponent(Component& c) {
  // A component that has not had its Awake is refused here; ActivateComponent enables it later, in
  // the right order.
  if (c.enabledCalled_ || !c.awakened_) return;
  c.enabledCalled_ = true;
  // Queued before OnEnable runs, so components made inside that handler start after this one.
  QueueStart(c);
  Guarded(c, "OnEnable", [&] { c.OnEnable(); });
}

void World::DisableComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  Guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

// Switching a component off and on before its Start leaves a single entry in the queue; once
// started, it is not queued again.
void World::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.emplace_back(&c);
}

// ---- destruction --------------------------------------------------------------------------

void World::Destroy(GameObject* object, float delay) {
  if (!object || !object->IsAlive()) return;
  if (object->state_ == GameObject::State::Prototype) {
    LogError(Str("Destroying the template prototype '", object->Name(), "' is not allowed"));
    return;
  }
  if (delay > 0) {
    // Stored as an absolute time: a delay of 2 asked for at 3.5 falls due at 5.5. The Ref allows
    // the target to go earlier by other means.
    timedDestroys_.push_back({clock_.TimeExact() + delay, Ref<Object>(object)});
    return;
  }
  MarkDestroyed(*object);
}

void World::Destroy(Component* component, float delay) {
  if (!component || !component->IsAlive()) return;
  // Every object's transform_ points at its Transform, and hierarchy walks follow it without a
  // check.
  if (dynamic_cast<Transform*>(component)) {
    LogError(Str("Cannot destroy the Transform of '", component->Name(), "'; destroy the object instead"));
    return;
  }
  if (component->gameObject_->state_ == GameObject::State::Prototype) {
    LogError(Str("Destroying a component of the template prototype '", component->Name(), "' is not allowed"));
    return;
  }
  if (delay > 0) {
    timedDestroys_.push_back({clock_.TimeExact() + delay, Ref<Object>(component)});
    return;
  }
  MarkDestroyed(*component);
}

// Flags the root, its components and all descendants dead at once, without calling handlers. An
// explicit stack replaces recursion, so deep trees do not use up the call stack.
void World::MarkDestroyed(GameObject& root) {
  if (!root.IsAlive()) return;
  std::vector<GameObject*> pending{&root};
  while (!pending.empty()) {
    GameObject* go = pending.back();
    pending.pop_back();
    // Already marked earlier, together with its own subtree and its own entry in
    // destroyedObjects_.
    if (!go->IsAlive()) continue;
    go->MarkDead();
    ++structureChanges_;
    for (const auto& c : go->components_) c->MarkDead();
    for (Transform* child : go->transform_->children_) pending.push_back(&child->gameObject());
  }
  // Only the root is listed; FlushDestroyed walks down to the children itself.
  destroyedObjects_.push_back(&root);
}

void World::MarkDestroyed(Component& component) {
  if (!component.IsAlive()) return;
  component.MarkDead();
  ++structureChanges_;
  destroyedComponents_.push_back(&component);
}

void World::ProcessTimedDestroys() {
  if (timedDestroys_.empty()) return;
  const double now = clock_.TimeExact();
  std::vector<Ref<Object>> due;
  // Splits off what is due and drops entries whose target is gone. Marking waits until the list is
  // settled.
  std::erase_if(timedDestroys_, [&](const TimedDestroy& t) {
    if (!t.target) return true;
    // The margin absorbs rounding: something due at 5.5 still goes in a frame whose clock reads
    // 5.4999999999.
    if (t.due > now + 1e-9) return false;
    due.push_back(t.target);
    return true;
  });
  for (const Ref<Object>& target : due) {
    Object* o = target.Get();
    // An object listed twice is harmless, since MarkDestroyed ignores the dead. A null pointer
    // fails both casts and is skipped.
    if (auto* go = dynamic_cast<GameObject*>(o)) MarkDestroyed(*go);
    else if (auto* c = dynamic_cast<Component*>(o)) MarkDestroyed(*c);
  }
}

// Works in two parts: first every OnDisable and OnDestroy runs, then pointers are removed and
// memory is freed. No handler therefore meets an object freed earlier in the same flush.
void World::FlushDestroyed() {
  std::vector<GameObject*> doomedObjects;
  std::vector<Component*> doomedComponents;
  // Handlers may destroy more: keep going until nothing new was marked.
  while (!destroyedObjects_.empty() || !destroyedComponents_.empty()) {
    // Taken out of the members so that handlers can mark more while this batch is walked; clear()
    // puts the moved-from vector in a known empty state.
    auto roots = std::move(destroyedObjects_);
    destroyedObjects_.clear();
    auto components = std::move(destroyedComponents_);
    destroyedComponents_.clear();

    for (GameObject* root : roots) {
      std::vector<GameObject*> pending{root};
      while (!pending.empty()) {
        GameObject* go = pending.back();
        pending.pop_back();
        // A child destroyed on its own and again through its parent is reached twice; this flag
        // lets it through once.
        if (go->pendingDelete_) continue;
        go->pendingDelete_ = true;
        doomedObjects.push_back(go);
        for (const auto& c : go->components_) {
          if (c->pendingDelete_) continue;
          c->pendingDelete_ = true;
          // OnDisable goes only to a component whose OnEnable was called, and OnDestroy only to
          // one that was awake.
          if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
          }
          if (c->awakened_ && !dynamic_cast<Transform*>(c.get())) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
        }
        for (Transform* child : go->transform_->children_) pending.push_back(&child->gameObject());
      }
    }
    for (Component* c : components) {
      if (c->pendingDelete_) continue;
      c->pendingDelete_ = true;
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
      }
      if (c->awakened_) Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
      doomedComponents.push_back(c);
    }
  }
  if (doomedObjects.empty() && doomedComponents.empty()) return;

  auto doomed = [](Component* c) { return c->pendingDelete_; };
  // These lists hold raw pointers, so they must be cleared of doomed components before the owning
  // pointers release them.
  std::erase_if(updaters_, doomed);
  std::erase_if(fixedUpdaters_, doomed);
  std::erase_if(lateUpdaters_, doomed);
  std::erase_if(guiUpdaters_, doomed);

  for (Component* c : doomedComponents) {
    GameObject* owner = c->gameObject_;
    if (owner->pendingDelete_) continue;  // goes with its object
    std::erase_if(owner->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
  for (GameObject* go : doomedObjects) {
    Transform* parent = go->transform_->parent_;
    // A surviving parent would keep a pointer to a freed child. Between two doomed objects the
    // link does not matter.
    if (parent && !parent->gameObject().pendingDelete_) go->transform_->DetachFromParent();
  }
  if (!doomedObjects.empty()) transformLogWhole_ = false;  // the log may name freed transforms
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& go) { return go->pendingDelete_; });
}

// Swapping hands over the list and keeps the caller's old buffer for reuse; the clear drops what
// that buffer held. The flag is reset so that the next list starts as complete.
bool World::TakeTransformChanges(std::vector<Transform*>& out) {
  out.swap(transformLog_);
  transformLog_.clear();
  const bool whole = transformLogWhole_;
  transformLogWhole_ = true;
  return whole;
}

void World::DontDestroyOnLoad(GameObject* object) {
  if (!object || !object->IsAlive() || object->state_ != GameObject::State::Live) return;
  if (object->transform_->parent_) {
    LogWarning(Str("DontDestroyOnLoad only works for root objects; '", object->Name(), "' has a parent"));
    return;
  }
  Scene* persistent = &scenes_.PersistentScene();
  // Every descendant is moved too, because each object stores its own scene.
  std::vector<GameObject*> pending{object};
  while (!pending.empty()) {
    GameObject* go = pending.back();
    pending.pop_back();
    go->scene_ = persistent;
    for (Transform* child : go->transform_->children_) pending.push_back(&child->gameObject());
  }
}

// ---- searches -----------------------------------------------------------------------------

std::vector<GameObject*> World::AllObjects(bool includeInactive) const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& go : objects_) {
    if (go->state_ != GameObject::State::Live || !go->IsAlive()) continue;
    if (!includeInactive && !go->activeInHierarchy_) continue;
    out.push_back(go.get());
  }
  return out;
}

// A name without a slash matches any active object. "Canvas/Panel" splits into the root "Canvas"
// and the rest "Panel", searched below it. An object whose own name contains a slash cannot be
// found by that name alone.
GameObject* World::Find(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    for (const auto& go : objects_)
      if (go->state_ == GameObject::State::Live && go->IsAlive() && go->activeInHierarchy_ && go->name_ == nameOrPath)
        return go.get();
    return nullptr;
  }
  const std::string_view rootName = nameOrPath.substr(0, slash);
  for (const auto& go : objects_) {
    if (go->state_ != GameObject::State::Live || !go->IsAlive() || go->transform_->parent_ || go->name_ != rootName)
      continue;
    // A missing or inactive match does not end the search: another root with the same name may
    // hold an active one.
    if (Transform* t = go->transform_->Find(nameOrPath.substr(slash + 1)))
      if (t->gameObject().activeInHierarchy_) return &t->gameObject();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& go : objects_)
    if (go->state_ == GameObject::State::Live && go->IsAlive() && go->activeInHierarchy_ && go->tag_ == tag)
      return go.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& go : objects_)
    if (go->state_ == GameObject::State::Live && go->IsAlive() && go->activeInHierarchy_ && go->tag_ == tag)
      out.push_back(go.get());
  return out;
}

// ---- the frame ----------------------------------------------------------------------------

void World::RunStarts() {
  // A Start may create objects; their starts run in this same pass, after their awakes.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].Get();
    if (!c) continue;
    // Cleared before the test below, so a component skipped now can enter the queue again later.
    c->startQueued_ = false;
    if (c->started_ || !c->IsActiveAndEnabled()) continue;  // queued again at its next OnEnable
    c->started_ = true;
    Guarded(*c, "Start", [&] { c->Start(); });
  }
  startQueue_.clear();
}

namespace {
// Asked just before each call rather than once per pass, because an earlier handler in the same
// pass may have disabled or destroyed the component.
inline bool Runs(const Component* c) {
  return c->IsAlive() && c->Enabled() && c->gameObject().ActiveInHierarchy();
}
}  // namespace

void World::RunFixedUpdates() {
  ++phase_;
  // The count is taken up front: components registered during the pass wait for the next one.
  // Nothing leaves the list meanwhile, as destroyed components stay in it until the flush.
  const size_t count = fixedUpdaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = fixedUpdaters_[i];
    if (c->started_ && Runs(c)) Guarded(*c, "FixedUpdate", [&] { c->FixedUpdate(); });
  }
}

void World::RunUpdates() {
  ++phase_;
  const size_t count = updaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = updaters_[i];
    if (c->started_ && Runs(c)) Guarded(*c, "Update", [&] { c->Update(); });
  }
}

void World::RunLateUpdates() {
  ++phase_;
  const size_t count = lateUpdaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = lateUpdaters_[i];
    if (c->started_ && Runs(c)) Guarded(*c, "LateUpdate", [&] { c->LateUpdate(); });
  }
}

void World::RunGUI() {
  if (shutDown_) return;
  // Called outside Step, so it has to make this world current itself.
  Scope scope(*this);
  const size_t count = guiUpdaters_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = guiUpdaters_[i];
    if (c->started_ && Runs(c)) Guarded(*c, "OnGUI", [&] { c->OnGUI(); });
  }
}

void World::Step(float unscaledDelta) {
  // A Step called from inside a handler is ignored; a nested frame would flush objects that the
  // outer passes still point at.
  if (inStep_ || shutDown_) return;
  Scope scope(*this);
  inStep_ = true;
  clock_.BeginFrame(unscaledDelta);

  RunStarts();
  // Systems by index: one made on first use inside another's pass (a pointer event starting the
  // first tween) joins the list while it is walked.
  while (clock_.NextFixedStep()) {
    RunFixedUpdates();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(*this);
  }
  clock_.EndFixedSteps();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->PreUpdate(*this);
  // Second pass, for objects made by the fixed steps or by PreUpdate, so that they start before
  // this frame's Update.
  RunStarts();
  RunUpdates();
  invokes_.Run(clock_.TimeExact());
  routines_.RunFrame(clock_);
  RunLateUpdates();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->LateUpdate(*this);
  // Before the flush, so that what falls due now is also released in this frame.
  ProcessTimedDestroys();
  routines_.RunEndOfFrame(clock_);
  FlushDestroyed();
  // Cleared before the scene loads, so InStep() is already false while they and the Render calls
  // run.
  inStep_ = false;
  scenes_.ProcessPending();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render(*this);
}

// Handlers run first, while all objects exist; then systems shut down, and only then are objects
// destroyed. shutDown_ is set last and makes later calls to Step, RunGUI and Shutdown return at
// once.
void World::Shutdown() {
  if (shutDown_) return;
  Scope scope(*this);
  quitting_ = true;
  // Walks a snapshot, so objects created by a quit handler do not disturb the loop.
  for (GameObject* go : AllObjects(true))
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      if (c->IsAlive() && c->awakened_) Guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
  for (auto& system : systems_) system->Shutdown(*this);
  for (const auto& go : objects_)
    if (!go->transform_->parent_) MarkDestroyed(*go);
  FlushDestroyed();
  // Transforms are about to be freed, so a reader taking the log afterwards must not follow its
  // pointers.
  transformLogWhole_ = false;
  objects_.clear();
  // The map points into prototypes_, so it is emptied first. Prototypes are freed without
  // OnDisable or OnDestroy.
  templates_.clear();
  prototypes_.clear();
  startQueue_.clear();
  timedDestroys_.clear();
  scenes_.Clear();
  // Systems are released after the objects, so they still exist while the handlers in the flush
  // run.
  systems_.clear();
  shutDown_ = true;
}

}  // namespace corvel
