/*
 * Filters the world's objects down to this scene's parentless ones, keeping the order AllObjects
 * gives them.
 */
#include "engine/core/Scene.h"

#include "engine/core/World.h"

namespace corvel {

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> roots;
  for (GameObject* go : world_->AllObjects(true))
    if (go->GetScene() == this && !go->transform().Parent()) roots.push_back(go);
  return roots;
}

}  // namespace corvel
