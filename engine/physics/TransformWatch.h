#pragma once
// Which physics objects may have moved since the last look, from the world's list of changed
// transforms: an object moves when its transform or one above it changed. Turns the per-query
// pose check from a walk over every object into a walk over what moved.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvel {

struct PhysicsObjectEntry;
class Transform;
class World;

class TransformWatch {
public:
  // Starts the world's list of changed transforms.
  explicit TransformWatch(World& world);

  // The objects to watch, by the transform each follows; again whenever the set changes.
  void Follow(const std::vector<PhysicsObjectEntry*>& objects);
  // The colliders to watch (by id), for their scale; again whenever the set changes.
  void FollowColliders(const std::vector<std::pair<const Transform*, uint64_t>>& colliders);
  // Appends, once each, the watched objects and colliders whose transform may have changed
  // since the last call. False when the world cannot tell: then anything may have moved.
  bool TakeMoved(std::vector<PhysicsObjectEntry*>& out, std::vector<uint64_t>& colliders);

private:
  struct Followers {
    std::vector<PhysicsObjectEntry*> objects;
    std::vector<uint64_t> colliders;
  };
  World& world_;
  std::unordered_map<const Transform*, Followers> followers_;
  std::vector<Transform*> changed_;
  std::unordered_set<const Transform*> changedSet_;
  std::vector<const Transform*> pending_;
  uint64_t visit_ = 0;
};

}  // namespace corvel
