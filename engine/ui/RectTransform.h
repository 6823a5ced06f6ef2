#pragma once
// The layout of an object on a screen canvas, next to its Transform (which keeps the hierarchy,
// the sibling order, the local scale and the local rotation about z). Units are canvas units,
// y up, origin at the canvas's bottom left.
//
//   anchor span   = the parent's rect interpolated by anchorMin .. anchorMax
//   size          = the span's size + sizeDelta
//   pivot point   = the span interpolated by pivot, + anchoredPosition (in the parent's rect)
//   rect          = the object's own rectangle around its pivot: (-pivot × size, size)
//
// A canvas root ignores its anchors: its rect is the whole canvas around its pivot.

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace corvel {

class Canvas;
class Graphic;

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  // Edges included on the low side, excluded on the high side, so two rects that touch never
  // both hold a point.
  bool Contains(const Vector2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const UiRect&) const = default;
};

// A 2-D affine map: (x, y) → (a x + c y + tx, b x + d y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vector2 Apply(const Vector2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
            b * o.tx + d * o.ty + ty};
  }
  // False when the map flattens the plane (a scale of 0): nothing maps back.
  bool Inverse(Affine2& out) const;
  // Translation, then rotation by `degrees` counter-clockwise, then scale.
  static Affine2 Place(const Vector2& position, float degrees, const Vector2& scale);
};

class RectTransform : public Component {
public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;

  // The object's enabled graphic, kept by the graphic as it is enabled and disabled (the canvas
  // walk asks every frame).
  Graphic* graphic() const { return graphic_; }
  // The object's RectTransform without a search by base class (it has no subclasses).
  static RectTransform* Of(const GameObject& object);

  // The nearest parent's RectTransform, null at the top.
  RectTransform* ParentRect() const;
  // The canvas this rect is laid out on: the top-most Canvas among itself and its parents.
  Canvas* RootCanvas() const;

  // The own rectangle in local units (around the pivot), from the parents as they stand.
  UiRect rect() const;
  float Width() const { return rect().width; }
  float Height() const { return rect().height; }
  // Sets sizeDelta so the rect has this size under the current anchors.
  void SetSize(const Vector2& size);
  void SetWidth(float width);
  void SetHeight(float height);

  // The layout step: this rect inside a parent rect, and where its pivot lands in the parent's
  // local units.
  UiRect RectIn(const UiRect& parentRect, Vector2& pivotInParent) const;
  // Local units → canvas units, scale and z rotation of every level included.
  Affine2 LocalToCanvas() const;
  // Local → parent's local units, from the pivot point computed by RectIn.
  Affine2 LocalToParent(const Vector2& pivotInParent) const;

  // A screen point in pixels (bottom-left origin) on this rect's plane, in its local units,
  // following its rotation and scale. False when the rect is flattened or not on a canvas.
  bool ScreenPointToLocalPoint(const Vector2& screen, Vector2& local) const;
  bool ContainsScreenPoint(const Vector2& screen) const;
  // The same from canvas units; canvas units are screen pixels over the canvas's scale factor.
  bool CanvasPointToLocalPoint(const Vector2& canvasPoint, Vector2& local) const;

private:
  friend class Graphic;
  Graphic* graphic_ = nullptr;

  // Rect and pivot point in the parent, walking up to the canvas.
  UiRect Resolve(Affine2* toCanvas) const;
};

}  // namespace corvel
