/*
 * Owns an object's components, keeps its active-in-hierarchy flag up to date and delivers named
 * messages to its components' handlers. SetActive first refreshes the flag through the whole
 * subtree, then tells the world. The message calls differ in the objects they walk, but each
 * relies on Deliver to turn away dead or inactive ones.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

// Leaves transform_ null; it must be set before any hierarchy call, as those use it unchecked.
GameObject::GameObject(World& world, std::string name, State state)
    : world_(&world), name_(std::move(name)), state_(state) {}

GameObject::~GameObject() = default;

Scene* GameObject::GetScene() const { return scene_; }

size_t GameObject::ChildSlotCount() const { return transform_->children_.size(); }
GameObject* GameObject::ChildSlot(size_t index) const { return &transform_->children_[index]->gameObject(); }
GameObject* GameObject::ParentObject() const {
  return transform_->parent_ ? &transform_->parent_->gameObject() : nullptr;
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* parent = transform_->parent_;
  // Reads the parent's stored flag, so the walk has to settle each object before its children.
  activeInHierarchy_ = state_ == State::Live && IsAlive() && activeSelf_ &&
                       (!parent || parent->gameObject().activeInHierarchy_);
  for (Transform* child : transform_->children_) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Staged and prototype objects just remember the flag.
  if (state_ != State::Live || !IsAlive()) return;
  const bool was = activeInHierarchy_;
  RefreshActiveInHierarchy();
  // Switching on a child below an inactive parent changes nothing in the hierarchy, so the world
  // is not told.
  if (!was && activeInHierarchy_) world_->Activate(*this);
  else if (was && !activeInHierarchy_) world_->Deactivate(*this);
}

void GameObject::SetLayer(int layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  ++world_->layerChanges_;
}

Component* GameObject::AddComponent(const ComponentType& type) {
  if (!type.create) {
    LogError(Str("Cannot add component '", type.name, "' to '", name_, "': it cannot be constructed"));
    return nullptr;
  }
  if (!IsAlive()) return nullptr;
  std::unique_ptr<Component> component = type.create();
  // Both pointers must be in place before the world gets the component, whose own accessors go
  // through them.
  component->gameObject_ = this;
  component->type_ = &type;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  ++world_->structureChanges_;
  // Staged objects register their components too; prototypes stay unknown to the world.
  if (state_ != State::Prototype) world_->Register(*raw);
  if (activeInHierarchy_) world_->ActivateComponent(*raw);
  return raw;
}

bool GameObject::Deliver(std::string_view name, const MessageArg& arg) {
  if (!IsAlive() || !activeInHierarchy_) return false;
  bool handled = false;
  // Handlers may add components or deactivate the object: re-read the list each time.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    // A handler that adds a component may move the vector's storage, but the component itself
    // stays where it is.
    Component* c = components_[i].get();
    if (!c->IsAlive()) continue;
    const MessageTable::Entry* entry = c->type_->messages.Find(name);
    if (!entry) continue;
    // Set before the argument checks, so a message with a bad argument still counts as received
    // and RequireReceiver logs no second error.
    handled = true;
    if (!entry->takesNoArgument && arg.Empty()) {
      LogError(Str("Failed to call ", c->type_->name, ".", name, ": it takes an argument and the message has none"));
      continue;
    }
    if (entry->handler(*c, arg) == MessageResult::WrongArgument)
      LogError(Str("Failed to call ", c->type_->name, ".", name, ": the message's argument has the wrong type"));
  }
  return handled;
}

bool GameObject::SendMessage(std::string_view name, const MessageArg& arg, SendMessageOptions options) {
  const bool handled = Deliver(name, arg);
  if (!handled && options == SendMessageOptions::RequireReceiver)
    LogError(Str("SendMessage ", name, " has no receiver!"));
  return handled;
}

bool GameObject::SendMessageUpwards(std::string_view name, const MessageArg& arg, SendMessageOptions options) {
  bool handled = false;
  // Deliver stands left of the ||, so parents are called even after an object below has handled
  // the message.
  for (GameObject* go = this; go; go = go->ParentObject()) handled = go->Deliver(name, arg) || handled;
  if (!handled && options == SendMessageOptions::RequireReceiver)
    LogError(Str("SendMessage ", name, " has no receiver!"));
  return handled;
}

bool GameObject::BroadcastMessage(std::string_view name, const MessageArg& arg, SendMessageOptions options) {
  bool handled = false;
  std::vector<GameObject*> pending{this};
  while (!pending.empty()) {
    GameObject* go = pending.back();
    pending.pop_back();
    // Checked when popped, not when pushed, because a handler run in between may have deactivated
    // or destroyed the object.
    if (!go->IsAlive() || !go->activeInHierarchy_) continue;
    handled = go->Deliver(name, arg) || handled;
    // Read after the delivery, so children added by this object's handlers are visited too.
    const auto& children = go->transform_->children_;
    // Pushed in reverse so the first sibling is popped first: with children A and B, A's whole
    // subtree comes before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(&(*it)->gameObject());
  }
  if (!handled && options == SendMessageOptions::RequireReceiver)
    LogError(Str("BroadcastMessage ", name, " has no receiver!"));
  return handled;
}

}  // namespace corvel
