#pragma once
// A game object: name, tag, layer, its own active flag, a Transform and components.
// Active in the hierarchy = its own flag and those of all its parents.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MessageTable.h"
#include "engine/core/Object.h"

namespace corvel {

class Scene;
class Transform;
class World;

class GameObject final : public Object {
public:
  // Live objects take part in the world; staged ones belong to a scene still loading; prototypes
  // are template trees.
  enum class State { Live, Staged, Prototype };

  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // A template's prototype tree: never active, never updated, copied by Instantiate.
  bool IsPrototype() const { return state_ == State::Prototype; }
  // For a template's prototype root: the template's path under assets/; empty otherwise.
  const std::string& TemplatePath() const { return templatePath_; }

  Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }
  Scene* GetScene() const;

  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(ComponentType::Of<T>()));
  }
  // Adds a component of a registered or known type; null when it cannot be made.
  Component* AddComponent(const ComponentType& type);

  // Lookups skip destroyed components. On the object itself, disabled components count.
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Self first, then children depth-first in sibling order; inactive objects are skipped
  // unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Self first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Counts up in the order the world made its objects, which is the order its searches find them
  // in: a registry kept apart can keep that order without searching.
  uint64_t CreationIndex() const { return creationIndex_; }

  // Calls the handler named `name` on every component of this object, enabled or not, if the
  // object is active and alive. Returns whether any component handled it; with RequireReceiver
  // an unhandled message logs an error.
  bool SendMessage(std::string_view name, const MessageArg& arg = {},
                   SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
  // The same on this object, then on each parent.
  bool SendMessageUpwards(std::string_view name, const MessageArg& arg = {},
                          SendMessageOptions options = SendMessageOptions::DontRequireReceiver);
  // The same on this object and every active object below it.
  bool BroadcastMessage(std::string_view name, const MessageArg& arg = {},
                        SendMessageOptions options = SendMessageOptions::DontRequireReceiver);

private:
  friend class World;
  friend class Transform;
  friend class ObjectTreeBuilder;
  friend class SceneManager;

  GameObject(World& world, std::string name, State state);
  bool Deliver(std::string_view name, const MessageArg& arg);
  void Collect(const ComponentType* type, std::vector<Component*>& out) const;
  template <class T>
  void CollectInChildren(bool includeInactive, std::vector<T*>& out, bool firstOnly) const;
  void RefreshActiveInHierarchy();
  // Hierarchy access for the templates above without needing Transform's definition. Slots
  // include children marked for destruction; the walks skip them as not alive.
  size_t ChildSlotCount() const;
  GameObject* ChildSlot(size_t index) const;
  GameObject* ParentObject() const;

  World* world_;
  Scene* scene_ = nullptr;
  std::string name_;
  std::string templatePath_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDelete_ = false;
  State state_;
  uint64_t creationIndex_ = 0;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace corvel

namespace corvel {

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (c->IsAlive())
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (c->IsAlive())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
void GameObject::CollectInChildren(bool includeInactive, std::vector<T*>& out, bool firstOnly) const {
  if (!IsAlive() || (!includeInactive && !activeInHierarchy_)) return;
  for (const auto& c : components_) {
    if (!c->IsAlive()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  const size_t count = ChildSlotCount();
  for (size_t i = 0; i < count; ++i) {
    ChildSlot(i)->CollectInChildren(includeInactive, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(includeInactive, out, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(includeInactive, out, false);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* go = this; go; go = go->ParentObject()) {
    if (!go->IsAlive() || (!includeInactive && !go->activeInHierarchy_)) continue;
    if (T* t = go->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (const GameObject* go = this; go; go = go->ParentObject()) {
    if (!go->IsAlive() || (!includeInactive && !go->activeInHierarchy_)) continue;
    for (T* t : go->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}

}  // namespace corvel
