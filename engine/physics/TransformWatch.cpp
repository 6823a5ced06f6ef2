#include "engine/physics/TransformWatch.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEntries.h"

namespace corvel {

TransformWatch::TransformWatch(World& world) : world_(world) { world_.LogTransformChanges(); }

void TransformWatch::Follow(const std::vector<PhysicsObjectEntry*>& objects) {
  followers_.clear();
  for (PhysicsObjectEntry* e : objects)
    if (e->transform) followers_[e->transform].push_back(e);
}

bool TransformWatch::TakeMoved(std::vector<PhysicsObjectEntry*>& out) {
  const bool whole = world_.TakeTransformChanges(changed_);
  if (!whole) return false;
  if (changed_.empty() || followers_.empty()) return true;
  ++visit_;
  // A changed transform carries everything below it along.
  for (Transform* changed : changed_) {
    pending_.assign(1, changed);
    while (!pending_.empty()) {
      const Transform* t = pending_.back();
      pending_.pop_back();
      if (auto it = followers_.find(t); it != followers_.end())
        for (PhysicsObjectEntry* e : it->second)
          if (e->visit != visit_) {
            e->visit = visit_;
            out.push_back(e);
          }
      for (const Transform* child : t->ChildSlots()) pending_.push_back(child);
    }
  }
  return true;
}

}  // namespace corvel
