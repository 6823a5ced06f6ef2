/*
 * Holds a number within a range and turns it into anchors for a fill and a handle, and turns
 * pointer positions back into the number. Every change after enabling goes through Set, which
 * limits the value, drops it if nothing changed, redraws and then optionally raises the event.
 * Pointer input arrives there through FollowPointer and SetNormalizedValue, so it always notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EnumNames.h"
#include "engine/core/FieldVisitor.h"

namespace corvel {

namespace {
constexpr EnumNames<SliderDirection, 4> kDirectionNames{{{SliderDirection::LeftToRight, "LeftToRight"},
                                                         {SliderDirection::RightToLeft, "RightToLeft"},
                                                         {SliderDirection::BottomToTop, "BottomToTop"},
                                                         {SliderDirection::TopToBottom, "TopToBottom"}}};
}  // namespace

void Visit(FieldVisitor& v, std::string_view name, SliderDirection& direction) {
  VisitEnumByName(v, name, direction, kDirectionNames, "slider direction");
}

void Slider::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("minValue", minValue);
  v("maxValue", maxValue);
  v("wholeNumbers", wholeNumbers);
  v("direction", direction);
  v("fillRect", fillRect);
  v("handleRect", handleRect);
  v("value", value_);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings a value read by Fields into range directly, without raising onValueChanged.
  value_ = Clamp(value_);
  UpdateVisuals();
}

float Slider::Clamp(float value) const {
  // std::clamp needs its low bound first, so a range given backwards (minValue above maxValue) is
  // sorted here.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  value = std::clamp(value, lo, hi);
  return wholeNumbers ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
  const float v = Clamp(value);
  // Compared after clamping: pushing a slider already at its maximum further up raises nothing.
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Raise(value_);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::NormalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also works for a backwards range: from 10 to 0, a value of 4 gives -6 / -10 = 0.6.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

// Anchors are fractions of the parent's rect, so the visuals follow its size without another call.
// At t = 0.25 a LeftToRight fill spans 0 to 0.25 across, a RightToLeft one 0.75 to 1.
void Slider::UpdateVisuals() {
  const float t = NormalizedValue();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    if (reversed) fill->anchorMin[axis] = 1 - t;
    else fill->anchorMax[axis] = t;
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin = {0, 0};
    handle->anchorMax = {1, 1};
    const float at = reversed ? 1 - t : t;
    // Equal anchors leave no span along this axis, so the handle's length there comes from its
    // sizeDelta alone.
    handle->anchorMin[axis] = at;
    handle->anchorMax[axis] = at;
  }
}

// The pointer's place along the rect the handle (or the fill) moves in: its parent's, or the
// slider's own without either.
void Slider::FollowPointer(const PointerEventData& e) {
  RectTransform* area = nullptr;
  if (RectTransform* moving = handleRect ? handleRect.Get() : fillRect.Get()) area = moving->ParentRect();
  if (!area) area = RectTransform::Of(gameObject());
  Vector2 local;
  if (!area || !area->ScreenPointToLocalPoint(e.position, local)) return;
  const UiRect r = area->rect();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float length = vertical ? r.height : r.width;
  if (length <= 0) return;
  // Local units are measured from the pivot, so the rect's low edge is subtracted first: in a rect
  // 200 wide from -100, a pointer at 50 gives 150 / 200 = 0.75.
  float t = vertical ? (local.y - r.y) / length : (local.x - r.x) / length;
  t = std::clamp(t, 0.0f, 1.0f);
  SetNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == 0 && IsInteractable()) FollowPointer(e);
}

// Nothing to prepare: OnDrag takes the value from the pointer's absolute position, not from a
// starting offset.
void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button == 0 && IsInteractable()) FollowPointer(e);
}

}  // namespace corvel
