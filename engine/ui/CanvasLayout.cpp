/*
 * Flattens a canvas tree into the nodes array, each entry carrying the state inherited from above.
 * Add builds the root's node; Push applies the object's own groups and masks, stores the node and
 * calls Visit, which derives a node for each child and calls Push again. Nodes travel by value, so
 * what one branch changes never reaches its siblings.
 */
#include "engine/ui/CanvasLayout.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"

namespace corvel {

namespace {

UiRect Intersect(const UiRect& a, const UiRect& b) {
  const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Rects that do not meet give a width or height of 0 rather than a negative one, so the clip
  // stays a valid, empty rect.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The axis-aligned box around the four mapped corners. For a rotated rect it is larger than the
// rect itself, so a rotated mask clips to this box.
UiRect Bounds(const Affine2& m, const UiRect& r) {
  const Vector2 p[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMax(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                        m.Apply({r.xMax(), r.yMax()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vector2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void CanvasLayout::Add(Canvas& canvas) {
  RectTransform* root = RectTransform::Of(canvas.gameObject());
  if (!root || !canvas.gameObject().ActiveInHierarchy()) return;
  CanvasNode node;
  node.scale = canvas.ScaleFactor();
  node.toCanvas = root->LocalToCanvas();
  node.local = root->rect();
  Push(*root, node);
}

void CanvasLayout::Push(RectTransform& rect, CanvasNode node) {
  GameObject& object = rect.gameObject();
  node.rect = &rect;
  // Set afresh for each object, as the node copied from the parent still holds the parent's
  // graphic.
  node.graphic = rect.graphic() && rect.graphic()->IsAlive() ? rect.graphic() : nullptr;
  // Groups and masks have no subclasses: their type is enough, with no search by base class.
  const ComponentType* groupType = &ComponentType::Of<CanvasGroup>();
  const ComponentType* maskType = &ComponentType::Of<RectMask>();
  for (const auto& c : object.Components()) {
    Component* component = c.get();
    const ComponentType* type = &component->Type();
    if ((type != groupType && type != maskType) || !component->IsAlive() || !component->Enabled()) continue;
    if (type == groupType) {
      const auto* group = static_cast<CanvasGroup*>(component);
      node.alpha *= group->alpha;
      node.interactable = node.interactable && group->interactable;
      node.blocksRaycasts = node.blocksRaycasts && group->blocksRaycasts;
    } else {
      // The mask's clip is set before the node is stored, so it covers the masked object itself as
      // well as everything below it.
      UiRect box = Bounds(node.ToScreen(), node.local);
      // Each stored clip already includes the masks above it, so a node needs just one index.
      if (node.clip >= 0) box = Intersect(box, clips[static_cast<size_t>(node.clip)]);
      node.clip = static_cast<int>(clips.size());
      clips.push_back(box);
    }
  }
  const size_t index = nodes.size();
  nodes.push_back(node);
  Visit(rect, node);
  // Written through the index, since the pushes made in Visit may have moved the array. For a root
  // with children A and C, where A has a child B, the order is root, A, B, C: A ends at 3 and the
  // root at 4.
  nodes[index].subtreeEnd = static_cast<uint32_t>(nodes.size());
}

void CanvasLayout::Visit(RectTransform& rect, const CanvasNode& parent) {
  const Transform& t = rect.transform();
  for (Transform* childTransform : t.ChildSlots()) {
    GameObject& child = childTransform->gameObject();
    if (!child.IsAlive() || !child.ActiveInHierarchy()) continue;
    RectTransform* childRect = RectTransform::Of(child);
    // A child without a RectTransform is left out together with its whole subtree, even if there
    // are rects further down.
    if (!childRect) continue;
    CanvasNode node = parent;
    Vector2 pivotIn;
    // RectIn comes first because it fills pivotIn, which LocalToParent needs.
    node.local = childRect->RectIn(parent.local, pivotIn);
    node.toCanvas = parent.toCanvas * childRect->LocalToParent(pivotIn);
    Push(*childRect, node);
  }
}

}  // namespace corvel
