#pragma once
// Shared target lists for everything that looks for characters by tag: bots, crates that open
// when a player comes near, and each character's once-a-second "is a player near" test. Lists
// are refreshed lazily, at most every UpdateInterval, and only for tags someone asked for since
// the last refresh.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace corvel {

class GameObject;

// The objects carrying one tag, as of the last refresh.
struct TargetCollector {
  std::vector<Ref<GameObject>> Targets;
  // Asked for since the last refresh.
  bool IsActive = false;

  void Collect(World& world, const std::string& tag);
};

class AIManager : public Component {
public:
  std::map<std::string, std::shared_ptr<TargetCollector>> TargetList;
  int TargetTypeCount = 0;
  float UpdateInterval = 0.1f;
  std::string PlayerTag = "Player";

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // The list for `tag`; none the first time a tag is asked for (it is collected then and is
  // there from the next call on).
  TargetCollector* FindTargetTag(const std::string& tag);
  // A player other than `currentObject`'s own root lies within `distance` of it.
  bool IsPlayerAround(GameObject& currentObject, float distance);
  void Clear();

private:
  float lastRefresh_ = 0;
};

}  // namespace corvel
