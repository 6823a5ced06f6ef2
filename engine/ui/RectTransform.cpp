/*
 * Works out where nested UI rects lie and converts points between screen, canvas and local space.
 * Resolve climbs to the topmost rect, then sizes each child with RectIn on the way back and, if
 * asked, multiplies the LocalToParent matrices into one that leads to the canvas. Local
 * coordinates have the pivot at their origin. Rects and matrices are not stored, so each query
 * climbs again and sees the current anchors.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace corvel {

// Fails, leaving out untouched, when the matrix flattens the plane, as a zero scale does. out must
// be another object, since its fields are written while this one's are still read. Scale (2, 4)
// with offset (10, 8) inverts to scale (0.5, 0.25) with offset (-5, -2).
bool Affine2::Inverse(Affine2& out) const {
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return false;
  const float inv = 1 / det;
  out.a = d * inv;
  out.b = -b * inv;
  out.c = -c * inv;
  out.d = a * inv;
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

// Scales first, then turns, then moves. (a, b) is where the x axis lands and (c, d) the y axis.
Affine2 Affine2::Place(const Vector2& position, float degrees, const Vector2& scale) {
  const float radians = degrees * 3.14159265358979f / 180.0f;
  const float cs = std::cos(radians), sn = std::sin(radians);
  return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, position.x, position.y};
}

void RectTransform::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("anchorMin", anchorMin);
  v("anchorMax", anchorMax);
  v("pivot", pivot);
  v("anchoredPosition", anchoredPosition);
  v("sizeDelta", sizeDelta);
}

void RectTransform::OnEnable() {
  if (graphic_) return;
  for (const auto& c : gameObject().Components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g && g->IsAlive() && g->IsActiveAndEnabled()) {
      graphic_ = g;
      break;
    }
  }
}

// Matches the exact type only, by the address of its type record, and skips components no longer
// alive.
RectTransform* RectTransform::Of(const GameObject& object) {
  const ComponentType* type = &ComponentType::Of<RectTransform>();
  for (const auto& c : object.Components())
    if (&c->Type() == type && c->IsAlive()) return static_cast<RectTransform*>(c.get());
  return nullptr;
}

RectTransform* RectTransform::ParentRect() const {
  Transform* parent = transform().Parent();
  return parent ? Of(parent->gameObject()) : nullptr;
}

// Goes on to the top after a match, so the outermost of nested canvases wins.
Canvas* RectTransform::RootCanvas() const {
  Canvas* found = nullptr;
  for (const Transform* t = &transform(); t; t = t->Parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

// With a parent from -100 to 100, anchors 0.25 and 0.75, sizeDelta 20, pivot 0.5 and position 10,
// the span is 100, the width 120, the pivot at 10 in the parent, and the local rect runs from -60
// to 60.
UiRect RectTransform::RectIn(const UiRect& parentRect, Vector2& pivotInParent) const {
  const float minX = parentRect.x + anchorMin.x * parentRect.width;
  const float minY = parentRect.y + anchorMin.y * parentRect.height;
  const float spanX = (anchorMax.x - anchorMin.x) * parentRect.width;
  const float spanY = (anchorMax.y - anchorMin.y) * parentRect.height;
  const float w = spanX + sizeDelta.x, h = spanY + sizeDelta.y;
  pivotInParent = {minX + spanX * pivot.x + anchoredPosition.x, minY + spanY * pivot.y + anchoredPosition.y};
  return {-pivot.x * w, -pivot.y * h, w, h};
}

Affine2 RectTransform::LocalToParent(const Vector2& pivotInParent) const {
  const Transform& t = transform();
  // The image of the x axis gives the turn about z whatever the rotation's other axes do.
  const Vector3 right = t.LocalRotation() * Vector3::Right();
  const float degrees = std::atan2(right.y, right.x) * 180.0f / 3.14159265358979f;
  return Affine2::Place(pivotInParent, degrees, {t.LocalScale().x, t.LocalScale().y});
}

UiRect RectTransform::Resolve(Affine2* toCanvas) const {
  RectTransform* parent = ParentRect();
  // Without a parent rect this is the root. A canvas on the object overrides sizeDelta, and the
  // matrix puts the lower left corner at the canvas origin.
  if (!parent) {
    Vector2 size = sizeDelta;
    if (const Canvas* canvas = gameObject().GetComponent<Canvas>()) size = canvas->Size();
    if (toCanvas) *toCanvas = Affine2::Place({pivot.x * size.x, pivot.y * size.y}, 0, {1, 1});
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  }
  Affine2 parentToCanvas;
  const UiRect parentRect = parent->Resolve(toCanvas ? &parentToCanvas : nullptr);
  Vector2 pivotIn;
  const UiRect own = RectIn(parentRect, pivotIn);
  if (toCanvas) *toCanvas = parentToCanvas * LocalToParent(pivotIn);
  return own;
}

UiRect RectTransform::rect() const { return Resolve(nullptr); }

Affine2 RectTransform::LocalToCanvas() const {
  Affine2 m;
  Resolve(&m);
  return m;
}

// Adds the difference instead of setting sizeDelta, which is only the part beyond the anchors'
// span: going from 120 to 150 over a span of 100 moves it from 20 to 50.
void RectTransform::SetSize(const Vector2& size) {
  const UiRect current = rect();
  sizeDelta.x += size.x - current.width;
  sizeDelta.y += size.y - current.height;
}

void RectTransform::SetWidth(float width) { SetSize({width, Height()}); }
void RectTransform::SetHeight(float height) { SetSize({Width(), height}); }

// False, with local unchanged, when the rect's matrix has no inverse.
bool RectTransform::CanvasPointToLocalPoint(const Vector2& canvasPoint, Vector2& local) const {
  Affine2 inverse;
  if (!LocalToCanvas().Inverse(inverse)) return false;
  local = inverse.Apply(canvasPoint);
  return true;
}

bool RectTransform::ScreenPointToLocalPoint(const Vector2& screen, Vector2& local) const {
  const Canvas* canvas = RootCanvas();
  if (!canvas) return false;
  const float scale = canvas->ScaleFactor();
  return CanvasPointToLocalPoint({screen.x / scale, screen.y / scale}, local);
}

bool RectTransform::ContainsScreenPoint(const Vector2& screen) const {
  Vector2 local;
  return ScreenPointToLocalPoint(screen, local) && rect().Contains(local);
}

}  // namespace corvel
