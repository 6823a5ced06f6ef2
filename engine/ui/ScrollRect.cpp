/*
 * Converts between a content rect's place inside a view and the ways a player moves it: drag,
 * wheel and scrollbar. Bounds measures both rects in the view's local units, the movers work out
 * an offset in those units, and Move turns it into a change of the content's anchoredPosition.
 * Drag and wheel then call Clamp to undo any overshoot and UpdateScrollbar to show the result.
 * LateUpdate repeats those last two steps, so a content or view that changed size by other means
 * is corrected too.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/ui/Slider.h"

namespace corvel {

void ScrollRect::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("content", content);
  v("viewport", viewport);
  v("horizontal", horizontal);
  v("vertical", vertical);
  v("scrollSensitivity", scrollSensitivity);
  v("verticalScrollbar", verticalScrollbar);
}

void ScrollRect::OnEnable() {
  if (Slider* bar = verticalScrollbar.Get()) {
    // The handler holds a Ref rather than a bare this, so a call that comes after this object is
    // gone finds null and does nothing.
    Ref<ScrollRect> self(this);
    scrollbarToken_ = bar->onValueChanged.Subscribe([self](float value) {
      if (ScrollRect* s = self.Get()) s->SetVerticalNormalizedPosition(value);
    });
    // Remembers the slider actually subscribed to: verticalScrollbar may be reassigned before
    // OnDisable, and the token belongs to this one.
    subscribed_ = bar;
  }
  Clamp();
  UpdateScrollbar();
}

void ScrollRect::OnDisable() {
  if (Slider* bar = subscribed_.Get()) bar->onValueChanged.Unsubscribe(scrollbarToken_);
  subscribed_ = nullptr;
  dragging_ = false;
}

void ScrollRect::LateUpdate() {
  Clamp();
  UpdateScrollbar();
}

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return RectTransform::Of(gameObject());
}

// Maps the content's four corners into view units and takes their extremes, so a rotated or scaled
// content yields its enclosing box. Fails, leaving both outputs untouched, when a rect is missing
// or the view is flattened.
bool ScrollRect::Bounds(UiRect& contentBounds, UiRect& view) const {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return false;
  Affine2 fromCanvas;
  if (!v->LocalToCanvas().Inverse(fromCanvas)) return false;
  const Affine2 toView = fromCanvas * c->LocalToCanvas();
  const UiRect r = c->rect();
  Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
  for (const Vector2 corner : {Vector2{r.xMin(), r.yMin()}, Vector2{r.xMax(), r.yMin()}, Vector2{r.xMin(), r.yMax()},
                               Vector2{r.xMax(), r.yMax()}}) {
    const Vector2 p = toView.Apply(corner);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  contentBounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  view = v->rect();
  return true;
}

void ScrollRect::Move(Vector2 delta) {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v || (delta.x == 0 && delta.y == 0)) return;
  // View units → the units the content's anchored position is in (its parent's).
  Vector2 d = delta;
  if (RectTransform* parent = c->ParentRect(); parent && parent != v) {
    Affine2 fromCanvas;
    if (!parent->LocalToCanvas().Inverse(fromCanvas)) return;
    const Affine2 m = fromCanvas * v->LocalToCanvas();
    // A delta is a direction, not a point: subtracting the mapped origin drops the translation and
    // keeps only rotation and scale.
    d = m.Apply(delta) - m.Apply({0, 0});
  }
  c->anchoredPosition += d;
}

// Finds the smallest shift per enabled axis that closes a gap at an edge. With a view from -100 to
// 100 and a taller content whose top is at 80, delta.y is 20. Content that fits is aligned left or
// top instead, which is why the x branch tests the low edge first and the y branch the high one.
void ScrollRect::Clamp() {
  UiRect c, v;
  if (!Bounds(c, v)) return;
  Vector2 delta;
  if (horizontal) {
    if (c.width <= v.width) delta.x = v.xMin() - c.xMin();
    else if (c.xMin() > v.xMin()) delta.x = v.xMin() - c.xMin();
    else if (c.xMax() < v.xMax()) delta.x = v.xMax() - c.xMax();
  }
  if (vertical) {
    if (c.height <= v.height) delta.y = v.yMax() - c.yMax();
    else if (c.yMax() < v.yMax()) delta.y = v.yMax() - c.yMax();
    else if (c.yMin() > v.yMin()) delta.y = v.yMin() - c.yMin();
  }
  // Float noise from the round trip through the canvas is no reason to move.
  if (std::fabs(delta.x) < 1e-3f) delta.x = 0;
  if (std::fabs(delta.y) < 1e-3f) delta.y = 0;
  Move(delta);
}

float ScrollRect::VerticalNormalizedPosition() const {
  UiRect c, v;
  if (!Bounds(c, v) || c.height <= v.height) return 1;
  // Share of the hidden height lying below the view: view 200 high from -100, content 500 high
  // from -250, gives 150 / 300 = 0.5.
  return std::clamp((v.yMin() - c.yMin()) / (c.height - v.height), 0.0f, 1.0f);
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
  UiRect c, v;
  if (!Bounds(c, v) || c.height <= v.height) return;
  // The inverse of VerticalNormalizedPosition: where the content's bottom must lie for t. The
  // early return above also keeps the division-free case of fitting content still.
  const float target = v.yMin() - std::clamp(t, 0.0f, 1.0f) * (c.height - v.height);
  Move({0, target - c.yMin()});
  UpdateScrollbar();
}

float ScrollRect::HorizontalNormalizedPosition() const {
  UiRect c, v;
  if (!Bounds(c, v) || c.width <= v.width) return 0;
  return std::clamp((v.xMin() - c.xMin()) / (c.width - v.width), 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
  UiRect c, v;
  if (!Bounds(c, v) || c.width <= v.width) return;
  const float target = v.xMin() - std::clamp(t, 0.0f, 1.0f) * (c.width - v.width);
  Move({target - c.xMin(), 0});
}

void ScrollRect::UpdateScrollbar() {
  // Set without notifying, otherwise the slider's event would call SetVerticalNormalizedPosition,
  // which ends up here again.
  if (Slider* bar = verticalScrollbar.Get()) bar->SetValueWithoutNotify(VerticalNormalizedPosition());
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* v = View();
  if (e.button != 0 || !content || !v) return;
  Vector2 local;
  // Where the press was: the drag starts after the threshold, and the content should not jump.
  if (!v->ScreenPointToLocalPoint(e.pressPosition, local)) return;
  dragging_ = true;
  dragStartPointer_ = local;
  dragStartContent_ = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* v = View();
  if (!dragging_ || e.button != 0 || !content || !v) return;
  Vector2 local;
  if (!v->ScreenPointToLocalPoint(e.position, local)) return;
  Vector2 delta = local - dragStartPointer_;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // Each drag event starts over from the content's position at the press, since delta is the whole
  // distance since then; adding it to the current position would count earlier movement twice.
  content->anchoredPosition = dragStartContent_;
  Move(delta);
  Clamp();
  UpdateScrollbar();
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button == 0) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  // Turning the wheel away shows what is above: the content moves down.
  Vector2 delta{-e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity};
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  Move(delta);
  Clamp();
  UpdateScrollbar();
}

}  // namespace corvel
