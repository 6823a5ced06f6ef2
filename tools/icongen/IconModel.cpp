/*
 * Turns a JSON template tree into a flat list of parts, each with its transform relative to the
 * root. `Load` starts a `Loader` at the root file; `Template` reads and parses a file, and
 * `Object` collects the meshes of a node and walks its children, calling `Template` again for
 * nested files. A `Frame` handed down by value carries the composed transform, so siblings cannot
 * affect each other. The first failure writes the shared error string and unwinds as false through
 * all the callers, leaving the parts found so far in the output.
 */
#include "tools/icongen/IconModel.h"

#include <nlohmann/json.hpp>

namespace corvel::icongen {

namespace {

using nlohmann::json;

// Stops templates that nest each other in a circle. Inline children raise the depth as well,
// though only `Template` checks it: depth 16 still loads, 17 fails.
constexpr int kMaxDepth = 16;

struct Frame {
  Vector3 position;
  Quaternion rotation = Quaternion::Identity();
  Vector3 scale = Vector3::One();

  // The parent's scale stretches the child's offset before the parent's rotation turns it. With an
  // unrotated parent at x = 1 and scale 2, a child at local x = 3 lands at 1 + 2 * 3 = 7.
  Frame Child(const Vector3& localPosition, const Quaternion& localRotation, const Vector3& localScale) const {
    Frame f;
    f.position = position + rotation * Vector3::Scale(scale, localPosition);
    f.rotation = rotation * localRotation;
    f.scale = Vector3::Scale(scale, localScale);
    return f;
  }
};

// A missing key or a wrong element count returns false before anything is written, which is how
// callers keep their defaults.
bool Floats(const json& node, const char* key, float* out, size_t count) {
  auto it = node.find(key);
  if (it == node.end() || !it->is_array() || it->size() != count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!(*it)[i].is_number()) return false;
    out[i] = (*it)[i].get<float>();
  }
  return true;
}

// The local transform an object entry states; what it leaves out stays as `base` has it.
void LocalTransform(const json& node, Vector3& position, Quaternion& rotation, Vector3& scale) {
  Floats(node, "position", &position.x, 3);
  Vector3 euler;
  float q[4];
  // The element count tells the two forms apart: three numbers are Euler angles, four are
  // quaternion components in constructor order.
  if (Floats(node, "rotation", &euler.x, 3)) rotation = Quaternion::Euler(euler);
  else if (Floats(node, "rotation", q, 4)) rotation = Quaternion(q[0], q[1], q[2], q[3]);
  Floats(node, "scale", &scale.x, 3);
}

bool MeshFromName(const std::string& name, MeshKind& out) {
  for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Plane})
    if (ToString(kind) == name) {
      out = kind;
      return true;
    }
  return false;
}

class Loader {
public:
  Loader(const AssetReader& read, IconModel& out, std::string& error) : read_(read), out_(out), error_(error) {}

  bool Template(const std::string& path, const json* header, const Frame& parent, int depth) {
    if (depth > kMaxDepth) return Fail(path + ": templates nested too deep");
    const std::optional<std::string> text = read_(path);
    if (!text) return Fail(path + ": not found");
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // reports as an ordinary failure.
    const json file = json::parse(*text, nullptr, false);
    if (file.is_discarded() || !file.is_object()) return Fail(path + ": not a JSON object");
    Vector3 position, scale = Vector3::One();
    Quaternion rotation = Quaternion::Identity();
    LocalTransform(file, position, rotation, scale);
    // Applied after the file's own transform, so a key the referring child states replaces the
    // root's value rather than combining with it; a root scale of 2 survives if the child names no
    // scale.
    if (header) LocalTransform(*header, position, rotation, scale);
    return Object(path, file, parent.Child(position, rotation, scale), depth);
  }

private:
  bool Object(const std::string& origin, const json& node, const Frame& frame, int depth) {
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
      for (const json& c : *comps) {
        if (!c.is_object() || c.value("type", "") != "MeshRenderer") continue;
        IconPart part;
        part.position = frame.position;
        part.rotation = frame.rotation;
        part.scale = frame.scale;
        if (const std::string name = c.value("mesh", "Box"); !MeshFromName(name, part.mesh))
          return Fail(origin + ": unknown mesh '" + name + "'");
        Floats(c, "size", &part.size.x, 3);
        Floats(c, "color", &part.color.r, 4);
        out_.parts.push_back(part);
      }
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
      for (const json& child : *children) {
        if (!child.is_object()) continue;
        if (auto t = child.find("template"); t != child.end() && t->is_string()) {
          // For such a child only the transform is taken from the entry itself; any components or
          // children written beside "template" are not read.
          if (!Template(t->get<std::string>(), &child, frame, depth + 1)) return false;
          continue;
        }
        Vector3 position, scale = Vector3::One();
        Quaternion rotation = Quaternion::Identity();
        LocalTransform(child, position, rotation, scale);
        if (!Object(origin, child, frame.Child(position, rotation, scale), depth + 1)) return false;
      }
    }
    return true;
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  const AssetReader& read_;
  IconModel& out_;
  std::string& error_;
};

}  // namespace

bool IconModel::Load(const AssetReader& read, const std::string& path, IconModel& out, std::string& error) {
  // Clears what an earlier load left, since the loader only appends.
  out = IconModel{};
  Loader loader(read, out, error);
  if (!loader.Template(path, nullptr, Frame{}, 0)) return false;
  if (out.parts.empty()) {
    error = path + ": no meshes to draw";
    return false;
  }
  return true;
}

}  // namespace corvel::icongen
