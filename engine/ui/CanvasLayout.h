#pragma once
// One walk of a canvas tree: every active object with a RectTransform below a root canvas, depth
// first in sibling order (the draw order), with where it sits on screen and what the canvas
// groups and masks above it say. The canvas pass and the event system each walk once per frame.

#include <cstdint>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace corvel {

class Canvas;
class Graphic;

struct CanvasNode {
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;  // the object's enabled graphic, if any
  Affine2 toCanvas;            // local units → canvas units
  UiRect local;                // the rect in local units
  float scale = 1;             // the canvas's scale factor: pixels per canvas unit
  float alpha = 1;             // the groups' product
  bool interactable = true;
  bool blocksRaycasts = true;
  int clip = -1;               // index into CanvasLayout::clips, -1 for none
  uint32_t subtreeEnd = 0;     // one past the subtree's last node

  // The map from local units to screen pixels.
  Affine2 ToScreen() const { return Affine2{scale, 0, 0, scale, 0, 0} * toCanvas; }
};

class CanvasLayout {
public:
  // Appends the tree of `canvas` (a root); nodes come in draw order.
  void Add(Canvas& canvas);
  void Clear() {
    nodes.clear();
    clips.clear();
  }

  std::vector<CanvasNode> nodes;
  // Axis-aligned, in screen pixels.
  std::vector<UiRect> clips;

private:
  void Visit(RectTransform& rect, const CanvasNode& parent);
  void Push(RectTransform& rect, CanvasNode node);
};

}  // namespace corvel
