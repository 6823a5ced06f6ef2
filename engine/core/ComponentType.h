#pragma once
// What the engine knows about a component class: its name, how to make one (for scenes,
// templates and clones), its message handlers, and which frame handlers it overrides.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/MessageTable.h"

namespace corvel {

class Component;

// Class name without namespaces, e.g. "GameManager" for corvel::GameManager.
std::string ShortTypeName(const std::type_info& type);

struct ComponentType {
  std::string name;
  const std::type_info* typeInfo = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
  MessageTable messages;
  bool hasUpdate = false;
  bool hasFixedUpdate = false;
  bool hasLateUpdate = false;
  bool hasOnGUI = false;

  template <class T>
  static const ComponentType& Of();
};

namespace detail {
// True when T (or a base between T and Component) declares the handler; the member pointer's
// class is then not Component itself.
template <class T>
constexpr bool OverridesUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
template <class T>
constexpr bool OverridesFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
template <class T>
constexpr bool OverridesLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
template <class T>
constexpr bool OverridesOnGUI = !std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>;
}  // namespace detail

// Per-class metadata, built on first use and immutable afterwards (like a vtable).
template <class T>
const ComponentType& ComponentType::Of() {
  static const ComponentType type = [] {
    ComponentType t;
    t.typeInfo = &typeid(T);
    t.name = ShortTypeName(typeid(T));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    if constexpr (requires(MessageTable& table) { T::Messages(table); }) T::Messages(t.messages);
    t.hasUpdate = detail::OverridesUpdate<T>;
    t.hasFixedUpdate = detail::OverridesFixedUpdate<T>;
    t.hasLateUpdate = detail::OverridesLateUpdate<T>;
    t.hasOnGUI = detail::OverridesOnGUI<T>;
    return t;
  }();
  return type;
}

}  // namespace corvel
