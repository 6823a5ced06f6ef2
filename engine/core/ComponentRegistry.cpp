/*
 * Maps class names to type records it does not own; adding a name again replaces its record.
 */
#include "engine/core/ComponentRegistry.h"

namespace corvel {

void ComponentRegistry::Add(const ComponentType& type) { types_[type.name] = &type; }

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

}  // namespace corvel
