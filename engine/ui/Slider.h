#pragma once
// A value between minValue and maxValue shown by a fill rect and a handle rect (either may be
// empty: a progress bar has no handle and is not interactable). A press on the slider sets the
// value from the pointer and dragging follows it, along the slider's own rect (rotation and
// scale followed). onValueChanged is raised once per change of the value, never for a setting
// that leaves it as it was.

#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace corvel {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
void Visit(FieldVisitor& v, std::string_view name, SliderDirection& direction);

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  Event<float> onValueChanged;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;

  float Value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0..1 along the range.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

private:
  float Clamp(float value) const;
  void Set(float value, bool notify);
  void UpdateVisuals();
  void FollowPointer(const PointerEventData& e);

  float value_ = 0;
};

}  // namespace corvel
