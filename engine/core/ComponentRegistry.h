#pragma once
// Component classes by name, for scenes and templates. Each subsystem fills it with one function
// (RegisterCoreComponents, RegisterCharacterComponents, ...) called from the program's start.

#include <map>
#include <string>
#include <string_view>

#include "engine/core/ComponentType.h"

namespace corvel {

class ComponentRegistry {
public:
  template <class T>
  void Register() {
    Add(ComponentType::Of<T>());
  }
  void Add(const ComponentType& type);
  // The class registered under `name`, or null.
  const ComponentType* Find(std::string_view name) const;
  size_t Size() const { return types_.size(); }

private:
  std::map<std::string, const ComponentType*, std::less<>> types_;
};

}  // namespace corvel
