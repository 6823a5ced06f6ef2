/*
 * Keeps one list of objects per tag, so that callers share a search instead of each running their
 * own. FindTargetTag marks a list as wanted, and Update refills the marked lists and takes the
 * mark off again. A tag nobody asks for therefore keeps its old contents.
 */
#include "game/characters/AIManager.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"

namespace corvel {

void TargetCollector::Collect(World& world, const std::string& tag) {
  Targets.clear();
  for (GameObject* object : world.FindGameObjectsWithTag(tag)) Targets.emplace_back(object);
}

void AIManager::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("TargetTypeCount", TargetTypeCount);
  v("UpdateInterval", UpdateInterval);
  v("PlayerTag", PlayerTag);
}

void AIManager::Start() {
  TargetList.clear();
  lastRefresh_ = world().Time().Time();
}

void AIManager::Update() {
  const float now = world().Time().Time();
  if (now - lastRefresh_ <= UpdateInterval) return;
  lastRefresh_ = now;
  int refreshed = 0;
  for (auto& [tag, collector] : TargetList) {
    if (!collector->IsActive) continue;
    collector->Collect(world(), tag);
    collector->IsActive = false;
    ++refreshed;
  }
  TargetTypeCount = refreshed;
}

// The returned pointer belongs to TargetList, so use it at once: Start and Clear drop the entries.
TargetCollector* AIManager::FindTargetTag(const std::string& tag) {
  auto found = TargetList.find(tag);
  if (found == TargetList.end()) {
    auto collector = std::make_shared<TargetCollector>();
    collector->Collect(world(), tag);
    TargetList.emplace(tag, std::move(collector));
    return nullptr;
  }
  found->second->IsActive = true;
  return found->second.get();
}

bool AIManager::IsPlayerAround(GameObject& currentObject, float distance) {
  // The first query for PlayerTag has no list yet and reads as nobody near.
  TargetCollector* players = FindTargetTag(PlayerTag);
  if (!players) return false;
  Transform& ownRoot = currentObject.transform().Root();
  const Vector3 here = currentObject.transform().Position();
  for (const Ref<GameObject>& target : players->Targets) {
    if (!target || &target->transform() == &ownRoot) continue;
    if (Vector3::Distance(target->transform().Position(), here) <= distance) return true;
  }
  return false;
}

void AIManager::Clear() {
  // Empties the collectors before dropping them, so anyone still sharing one sees no stale
  // targets.
  for (auto& [tag, collector] : TargetList) collector->Targets.clear();
  TargetList.clear();
}

}  // namespace corvel
