#pragma once
// A loaded scene: a name and the root objects that belong to it.

#include <string>
#include <vector>

namespace corvel {

class GameObject;
class World;

enum class LoadSceneMode { Single, Additive };

class Scene {
public:
  Scene(World& world, std::string name, int handle) : world_(&world), name_(std::move(name)), handle_(handle) {}

  const std::string& Name() const { return name_; }
  int Handle() const { return handle_; }
  bool IsLoaded() const { return loaded_; }
  // Live root objects of this scene, in creation order.
  std::vector<GameObject*> RootObjects() const;

private:
  friend class SceneManager;
  World* world_;
  std::string name_;
  int handle_;
  bool loaded_ = false;
};

}  // namespace corvel
