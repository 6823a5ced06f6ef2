/*
 * Moves game objects between three forms: JSON, a flat ObjectTree, and live objects in a World.
 * Parse appends nodes depth first; where an entry names a template, it loads the prototype, takes
 * a Snapshot of it and splices those nodes in. Build turns a tree from either source into objects
 * in two passes, because a reference may point at a node that comes later. Nodes refer to each
 * other by index, so a parent must precede its children.
 */
#include "engine/core/ObjectTreeBuilder.h"

#include <functional>
#include <unordered_map>

#include "engine/core/JsonFieldReader.h"
#include "engine/core/JsonFieldWriter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace corvel {

using nlohmann::json;

namespace {

// Roots are at depth 0 and the test is depth > kMaxDepth, so 65 nested levels pass.
constexpr int kMaxDepth = 64;

// Writes `count` floats from `out` onward, so `out` must be the first of that many adjacent
// floats. The elements are checked before the first one is stored: [1, "a", 3] leaves the target
// as it was.
bool ReadFloats(const json& node, const char* key, float* out, int count, const std::string& origin) {
  auto it = node.find(key);
  if (it == node.end()) return false;
  if (!it->is_array() || it->size() != static_cast<size_t>(count)) {
    LogWarning(Str("'", key, "' in ", origin, " needs ", count, " numbers; ignored"));
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!(*it)[i].is_number()) {
      LogWarning(Str("'", key, "' in ", origin, " needs numbers; ignored"));
      return false;
    }
  }
  for (int i = 0; i < count; ++i) out[i] = (*it)[i].get<float>();
  return true;
}

// A missing key or a value of another JSON type leaves `out` alone, so the caller's default
// stands. An integer written as 2.0 parses as a float and is ignored too.
template <class T>
void ReadValue(const json& node, const char* key, T& out) {
  auto it = node.find(key);
  if (it == node.end()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) out = it->get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) out = it->get<bool>();
  } else {
    if (it->is_number_integer()) out = it->get<T>();
  }
}

// Changes just what `node` mentions, so it serves both a fresh node, where defaults remain, and a
// template's copied root, where the template's values remain.
void ReadObjectHeader(const json& node, ObjectNode& out, const std::string& origin) {
  ReadValue(node, "name", out.name);
  ReadValue(node, "tag", out.tag);
  ReadValue(node, "layer", out.layer);
  ReadValue(node, "active", out.active);
  ReadFloats(node, "position", &out.position.x, 3, origin);
  if (auto it = node.find("rotation"); it != node.end()) {
    // Four numbers go straight into the quaternion. Any other shape takes the Euler read, so [0,
    // 90] gets the warning that 3 numbers are needed.
    if (it->is_array() && it->size() == 4) {
      ReadFloats(node, "rotation", &out.rotation.x, 4, origin);
    } else {
      Vector3 euler;
      if (ReadFloats(node, "rotation", &euler.x, 3, origin)) out.rotation = Quaternion::Euler(euler);
    }
  }
  ReadFloats(node, "scale", &out.scale.x, 3, origin);
}

}  // namespace

// The walk first gives every live object its node index, and fields are written afterwards.
// Writing them during the walk would record objects not yet numbered as externals.
ObjectTree ObjectTreeBuilder::Snapshot(const GameObject& root) {
  ObjectTree tree;
  tree.origin = root.Name();
  tree.pathsFromRoot = true;
  tree.fromSnapshot = true;
  std::unordered_map<const GameObject*, int> index;
  std::vector<const GameObject*> sources;

  std::function<void(const GameObject&, int)> walk = [&](const GameObject& go, int parent) {
    if (!go.IsAlive()) return;
    const int self = static_cast<int>(tree.nodes.size());
    const Transform& t = go.transform();
    ObjectNode node;
    node.name = go.Name();
    node.tag = go.Tag();
    node.layer = go.Layer();
    node.active = go.ActiveSelf();
    node.position = t.LocalPosition();
    node.rotation = t.LocalRotation();
    node.scale = t.LocalScale();
    node.parent = parent;
    tree.nodes.push_back(std::move(node));
    sources.push_back(&go);
    index[&go] = self;
    for (Transform* child : t.ChildSlots()) walk(child->gameObject(), self);
  };
  walk(root, -1);

  auto encode = [&](Object* target) -> json {
    const GameObject* go = dynamic_cast<GameObject*>(target);
    const Component* component = go ? nullptr : dynamic_cast<Component*>(target);
    // Transforms are left out of a node's component list and so have no position to store; the
    // reference is written as one to their object.
    if (component && dynamic_cast<const Transform*>(component)) {
      go = &component->gameObject();
      component = nullptr;
    }
    const GameObject* owner = go ? go : component ? &component->gameObject() : nullptr;
    if (owner) {
      if (auto it = index.find(owner); it != index.end()) {
        json ref = {{"#", it->second}};
        if (component) {
          int k = 0;
          // Counts the components the second pass stores, so the skip test must match the one
          // there. With a Transform, one no longer alive, B and C in the list, C gets 1.
          for (const auto& c : owner->Components()) {
            if (!c->IsAlive() || dynamic_cast<const Transform*>(c.get())) continue;
            if (c.get() == component) break;
            ++k;
          }
          ref["c"] = k;
        }
        return ref;
      }
    }
    tree.externals.emplace_back(target);
    return json{{"ext", tree.externals.size() - 1}};
  };

  for (size_t i = 0; i < sources.size(); ++i) {
    for (const auto& c : sources[i]->Components()) {
      if (!c->IsAlive() || dynamic_cast<const Transform*>(c.get())) continue;
      ComponentNode node;
      node.type = &c->Type();
      node.enabled = c->Enabled();
      JsonFieldWriter writer(node.fields, encode);
      c->Fields(writer);
      tree.nodes[i].components.push_back(std::move(node));
    }
  }
  return tree;
}

bool ObjectTreeBuilder::ParseComponent(World& world, const json& node, const std::string& origin, ComponentNode& out) {
  if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
    LogError(Str("A component in ", origin, " has no \"type\"; skipped"));
    return false;
  }
  const std::string typeName = node["type"].get<std::string>();
  const ComponentType* type = world.Registry().Find(typeName);
  if (!type || !type->create) {
    LogError(Str("Unknown component type '", typeName, "' in ", origin, "; skipped"));
    return false;
  }
  out.type = type;
  ReadValue(node, "enabled", out.enabled);
  out.fields = node;
  out.fields.erase("type");
  out.fields.erase("enabled");
  return true;
}

// Appends one object, or a whole template copy, and then its children. False means this object was
// not added; a rejected child is logged or skipped and does not change the result.
bool ObjectTreeBuilder::ParseObject(World& world, const json& node, int parent, ObjectTree& out, int depth) {
  if (!node.is_object()) {
    LogError(Str("An object entry in ", out.origin, " is not a JSON object; skipped"));
    return false;
  }
  if (depth > kMaxDepth) {
    LogError(Str("Objects in ", out.origin, " are nested deeper than ", kMaxDepth, "; the rest is skipped"));
    return false;
  }
  int self = -1;
  if (auto it = node.find("template"); it != node.end()) {
    if (!it->is_string()) {
      LogError(Str("A \"template\" in ", out.origin, " is not a path; skipped"));
      return false;
    }
    GameObject* prototype = world.LoadTemplate(it->get<std::string>());
    if (!prototype) return false;
    ObjectTree copy = Snapshot(*prototype);
    // Indexes in the copy start at 0 and must be shifted. With 5 nodes already in `out`, copied
    // node 2 lands at 7 and a parent of 1 becomes 6. The JSON references stay unchanged; Build
    // adds refBase and extBase when it resolves them.
    const int base = static_cast<int>(out.nodes.size());
    const int extBase = static_cast<int>(out.externals.size());
    for (auto& ext : copy.externals) out.externals.push_back(std::move(ext));
    for (size_t j = 0; j < copy.nodes.size(); ++j) {
      ObjectNode& n = copy.nodes[j];
      n.parent = j == 0 ? parent : n.parent + base;
      for (ComponentNode& cn : n.components) {
        cn.refBase += base;
        cn.extBase += extBase;
      }
      out.nodes.push_back(std::move(n));
    }
    self = base;
    // Points into out.nodes, so nothing may append to that vector while it is in use. The children
    // are parsed after this block for that reason.
    ObjectNode& root = out.nodes[self];
    ReadObjectHeader(node, root, out.origin);
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
      for (const json& entry : *comps) {
        ComponentNode patch;
        if (!ParseComponent(world, entry, out.origin, patch)) continue;
        ComponentNode* target = nullptr;
        // The first component of the same type takes the override; a second entry of that type
        // changes the same one again.
        for (ComponentNode& cn : root.components)
          if (cn.type == patch.type) {
            target = &cn;
            break;
          }
        if (target) {
          target->fields.merge_patch(patch.fields);
          // Read from the entry, not from patch.enabled, which is true when the key is absent and
          // would switch on a component the template has disabled.
          ReadValue(entry, "enabled", target->enabled);
        } else {
          root.components.push_back(std::move(patch));
        }
      }
    }
  } else {
    ObjectNode n;
    ReadObjectHeader(node, n, out.origin);
    n.parent = parent;
    if (auto comps = node.find("components"); comps != node.end()) {
      if (!comps->is_array()) {
        LogError(Str("\"components\" of '", n.name, "' in ", out.origin, " is not an array; ignored"));
      } else {
        for (const json& entry : *comps) {
          ComponentNode cn;
          if (ParseComponent(world, entry, out.origin, cn)) n.components.push_back(std::move(cn));
        }
      }
    }
    self = static_cast<int>(out.nodes.size());
    out.nodes.push_back(std::move(n));
  }
  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array()) {
      LogError(Str("\"children\" in ", out.origin, " is not an array; ignored"));
    } else {
      for (const json& child : *children) ParseObject(world, child, self, out, depth + 1);
    }
  }
  return true;
}

// An "objects" key marks a scene, which succeeds even if entries in it were skipped. Otherwise the
// file is one template object and its result is returned.
bool ObjectTreeBuilder::Parse(World& world, const json& file, const std::string& origin, ObjectTree& out) {
  out = ObjectTree{};
  out.origin = origin;
  if (!file.is_object()) {
    LogError(Str(origin, " does not hold a JSON object"));
    return false;
  }
  if (auto objects = file.find("objects"); objects != file.end()) {
    if (!objects->is_array()) {
      LogError(Str("\"objects\" in ", origin, " is not an array"));
      return false;
    }
    for (const json& node : *objects) ParseObject(world, node, -1, out, 0);
    return true;
  }
  out.pathsFromRoot = true;
  return ParseObject(world, file, -1, out, 0);
}

// First makes every object with its links, path and components, then reads fields, so any
// reference finds its target already made. `scene` applies to roots without a `parent`; otherwise
// an object takes the scene of its parent.
std::vector<GameObject*> ObjectTreeBuilder::Build(World& world, const ObjectTree& tree, GameObject::State state,
                                                  Scene* scene, Transform* parent,
                                                  const std::function<void(GameObject&)>& made) {
  const size_t count = tree.nodes.size();
  std::vector<GameObject*> objects(count, nullptr);
  std::vector<std::vector<Component*>> components(count);
  std::vector<std::string> paths(count);

  for (size_t i = 0; i < count; ++i) {
    const ObjectNode& node = tree.nodes[i];
    GameObject* go = world.NewObject(node.name, state);
    go->tag_ = node.tag;
    go->layer_ = node.layer;
    go->activeSelf_ = node.active;
    go->scene_ = scene;
    Transform& t = *go->transform_;
    t.localPosition_ = node.position;
    t.localRotation_ = node.rotation;
    t.localScale_ = node.scale;
    Transform* p = node.parent >= 0 ? objects[node.parent]->transform_ : parent;
    if (p) {
      t.parent_ = p;
      p->children_.push_back(&t);
      go->scene_ = p->gameObject().scene_;
    }
    objects[i] = go;
    // A template root has the path "", so its child is "Child" and the next level "Child/Gun". In
    // a scene they are "Root/Child" and "Root/Child/Gun".
    if (node.parent >= 0) {
      const std::string& up = paths[node.parent];
      paths[i] = up.empty() ? node.name : up + "/" + node.name;
    } else {
      paths[i] = (tree.pathsFromRoot && i == 0) ? std::string() : node.name;
    }
    // The result is stored even when null, so that position k here keeps matching
    // node.components[k] and the "c" indexes.
    for (const ComponentNode& cn : node.components) components[i].push_back(go->AddComponent(*cn.type));
  }
  if (made && count > 0) made(*objects.front());

  auto findPath = [&](const std::string& path) -> GameObject* {
    for (size_t i = 0; i < count; ++i)
      if (paths[i] == path) return objects[i];
    return nullptr;
  };

  for (size_t i = 0; i < count; ++i) {
    const ObjectNode& node = tree.nodes[i];
    for (size_t k = 0; k < node.components.size(); ++k) {
      Component* c = components[i][k];
      if (!c) continue;
      const ComponentNode& cn = node.components[k];
      auto resolve = [&](const json& v) -> Object* {
        if (!v.is_object()) return nullptr;
        if (auto it = v.find("#"); it != v.end() && it->is_number_integer()) {
          // {"#": 2} in a component with refBase 5 means node 7. The sum is kept in 64 bits and
          // checked against the node count before it indexes anything.
          const int64_t target = cn.refBase + it->get<int64_t>();
          if (target < 0 || target >= static_cast<int64_t>(count)) return nullptr;
          if (auto ci = v.find("c"); ci != v.end() && ci->is_number_integer()) {
            const auto& list = components[target];
            const int64_t idx = ci->get<int64_t>();
            return idx >= 0 && idx < static_cast<int64_t>(list.size()) ? list[idx] : nullptr;
          }
          return objects[target];
        }
        if (auto it = v.find("ext"); it != v.end() && it->is_number_integer()) {
          const int64_t k2 = cn.extBase + it->get<int64_t>();
          if (k2 < 0 || k2 >= static_cast<int64_t>(tree.externals.size())) return nullptr;
          return tree.externals[k2].Get();
        }
        // Paths are searched across the whole tree being built, also for a component that came
        // from a template; the first node with an equal path wins.
        if (auto it = v.find("ref"); it != v.end() && it->is_string()) return findPath(it->get<std::string>());
        if (auto it = v.find("template"); it != v.end() && it->is_string()) return world.LoadTemplate(it->get<std::string>());
        return nullptr;
      };
      JsonFieldReader reader(cn.fields, resolve, Str(tree.origin, " (", node.name, "/", cn.type->name, ")"));
      c->Fields(reader);
      if (!tree.fromSnapshot) reader.ReportUnknownFields();
      c->enabled_ = cn.enabled;
    }
  }
  return objects;
}

}  // namespace corvel
