#pragma once
// A model template read for drawing: every MeshRenderer of the tree, with its transform composed
// down from the root, the way the game would place it. Nested templates ({"template": ...} as a
// child) are followed, their root taking the child's name, position, rotation and scale.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace corvel::icongen {

struct IconPart {
  MeshKind mesh = MeshKind::Box;
  Vector3 size = Vector3::One();  // the renderer's size, before the object's scale
  Vector3 position;               // of the part's object, in the model's space
  Quaternion rotation = Quaternion::Identity();
  Vector3 scale = Vector3::One();  // the object's scale along its own axes (no shear)
  Color color = Color::White();
};

// Reads an asset by its path under assets/ ("templates/items/models/smg.json").
using AssetReader = std::function<std::optional<std::string>(const std::string& path)>;

struct IconModel {
  std::vector<IconPart> parts;

  // False with `error` set when the template, or one it nests, is missing or not a model.
  static bool Load(const AssetReader& read, const std::string& path, IconModel& out, std::string& error);
};

}  // namespace corvel::icongen
