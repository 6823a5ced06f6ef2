#pragma once
// Object trees as data: read from scene and template files, taken from live objects for
// Instantiate, and built into game objects.
//
// File form of one object (a template file holds one; a scene file holds {"objects": [...]}):
//   { "name": "Managers", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0] (Euler degrees), "scale": [1, 1, 1],
//     "components": [ { "type": "GameManager", "enabled": true, "BotNumber": 1 } ],
//     "children": [ ... ] }
// An object can instead copy a template and override its root:
//   { "template": "templates/Managers.json", "name": "...", "components": [ {"type": "X", "F": 1} ] }
// Reference fields hold {"ref": "Root/Child"} (a path from the scene's roots, or from a
// template's root, "" being the root itself), {"template": "templates/x.json"} (a prototype),
// or null.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace corvel {

class Scene;
class World;

struct ComponentNode {
  const ComponentType* type = nullptr;
  bool enabled = true;
  nlohmann::json fields = nlohmann::json::object();
  int refBase = 0;  // node index that {"#": i} references count from
  int extBase = 0;  // index into the tree's externals that {"ext": k} counts from
};

struct ObjectNode {
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  int parent = -1;
  std::vector<ComponentNode> components;
};

struct ObjectTree {
  std::vector<ObjectNode> nodes;  // parents before their children
  std::vector<Ref<Object>> externals;
  std::string origin;             // for messages: the file or the copied object
  bool pathsFromRoot = false;     // template: paths start below node 0
  bool fromSnapshot = false;      // taken from live objects: every field name is known
};

class ObjectTreeBuilder {
public:
  // The tree under `root` (children marked for destruction left out), with references inside it
  // as node indexes and references outside it kept as they are.
  static ObjectTree Snapshot(const GameObject& root);
  // Parses a scene ({"objects": [...]}) or template (one object) file. Returns false with an
  // error logged when the file cannot be used; unknown component types are skipped with an error.
  static bool Parse(World& world, const nlohmann::json& file, const std::string& origin, ObjectTree& out);
  // Makes the objects of `tree` (not yet woken) and reads their fields. Returns them by node.
  // `made` sees the root once every object exists and before any field is read, so a template
  // can be registered before its references load the templates that refer back to it.
  static std::vector<GameObject*> Build(World& world, const ObjectTree& tree, GameObject::State state, Scene* scene,
                                        Transform* parent, const std::function<void(GameObject&)>& made = {});

private:
  static bool ParseObject(World& world, const nlohmann::json& node, int parent, ObjectTree& out, int depth);
  static bool ParseComponent(World& world, const nlohmann::json& node, const std::string& origin, ComponentNode& out);
};

}  // namespace corvel
