#pragma once
// A view onto a content rect larger than it: drag anywhere on it, or turn the wheel over it, to
// move the content along the enabled axes, never past its edges (content smaller than the view
// sits at the view's top left). The viewport (its own rect when empty) normally carries a
// RectMask so rows outside it are neither drawn nor hit. Code that changes the content's size
// needs do nothing more: each late frame the content is put back inside its bounds and the
// scrollbar follows. The content is expected to be a child of the viewport, or of a rect without
// rotation between them.
//
//   scrollView->SetVerticalNormalizedPosition(1);  // back to the top

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"

namespace corvel {

class Slider;

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  // Canvas units per notch of the wheel.
  float scrollSensitivity = 30;
  // A 0..1 slider (bottom to top) that shows and sets the vertical position.
  Ref<Slider> verticalScrollbar;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // 1 shows the content's top, 0 its bottom; 1 when everything fits.
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float t);
  // 0 shows the content's left edge, 1 its right.
  float HorizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float t);
  bool Dragging() const { return dragging_; }

  // Puts the content back inside its bounds now (done each late frame anyway).
  void Clamp();

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

private:
  RectTransform* View() const;
  // The content's bounds and the view's rect, in the view's local units; false without either.
  bool Bounds(UiRect& contentBounds, UiRect& view) const;
  // Moves the content by `delta` view units.
  void Move(Vector2 delta);
  void UpdateScrollbar();

  bool dragging_ = false;
  Vector2 dragStartPointer_;
  Vector2 dragStartContent_;
  Event<float>::Token scrollbarToken_ = 0;
  Ref<Slider> subscribed_;
};

}  // namespace corvel
