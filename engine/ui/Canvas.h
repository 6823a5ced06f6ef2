#pragma once
// The root of a screen canvas drawn over the world (a screen-space overlay). Its object needs a
// RectTransform; everything below it with one is laid out on it and drawn in hierarchy order
// (depth first, siblings in order; later is in front). Canvases draw by ascending sort order,
// ties in the order they were enabled. A canvas under another canvas is laid out as a plain rect
// of the outer one.

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace corvel {

class Canvas : public Component {
public:
  int sortOrder = 0;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Canvas units per screen pixel, inverted: pixels = units × ScaleFactor(). From the object's
  // CanvasScaler, 1 without one.
  float ScaleFactor() const;
  // The canvas in canvas units: the screen over the scale factor.
  Vector2 Size() const;
  // True for a canvas with no canvas above it: the one that draws its tree.
  bool IsRoot() const;
};

}  // namespace corvel
