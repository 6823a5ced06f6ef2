#include "engine/physics/TransformWatch.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsEntries.h"

namespace corvel {

TransformWatch::TransformWatch(World& world) : world_(world) { world_.LogTransformChanges(); }

void TransformWatch::Follow(const std::vector<PhysicsObjectEntry*>& objects) {
  for (auto& [t, f] : followers_) f.objects.clear();
  for (PhysicsObjectEntry* e : objects)
    if (e->transform) followers_[e->transform].objects.push_back(e);
  std::erase_if(followers_, [](const auto& f) { return f.second.objects.empty() && f.second.colliders.empty(); });
}

void TransformWatch::FollowColliders(const std::vector<std::pair<const Transform*, uint64_t>>& colliders) {
  for (auto& [t, f] : followers_) f.colliders.clear();
  for (const auto& [t, id] : colliders) followers_[t].colliders.push_back(id);
  std::erase_if(followers_, [](const auto& f) { return f.second.objects.empty() && f.second.colliders.empty(); });
}

bool TransformWatch::TakeMoved(std::vector<PhysicsObjectEntry*>& out, std::vector<uint64_t>& colliders) {
  const bool whole = world_.TakeTransformChanges(changed_);
  if (!whole) return false;
  if (changed_.empty() || followers_.empty()) return true;
  ++visit_;
  // A changed transform carries everything below it along, so one below another changed one
  // adds nothing: a moving character changes its root and its animated bones each frame, and
  // walking down from every bone would visit the lower ones again and again.
  changedSet_.clear();
  changedSet_.insert(changed_.begin(), changed_.end());
  for (Transform* changed : changed_) {
    bool covered = false;
    for (const Transform* up = changed->Parent(); up && !covered; up = up->Parent()) covered = changedSet_.count(up) != 0;
    if (covered) continue;
    pending_.assign(1, changed);
    while (!pending_.empty()) {
      const Transform* t = pending_.back();
      pending_.pop_back();
      if (auto it = followers_.find(t); it != followers_.end()) {
        for (PhysicsObjectEntry* e : it->second.objects)
          if (e->visit != visit_) {
            e->visit = visit_;
            out.push_back(e);
          }
        // A collider below several changed transforms is listed more than once: checking it
        // twice costs less than remembering.
        colliders.insert(colliders.end(), it->second.colliders.begin(), it->second.colliders.end());
      }
      for (const Transform* child : t->ChildSlots()) pending_.push_back(child);
    }
  }
  return true;
}

}  // namespace corvel
