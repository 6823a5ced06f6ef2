// Sliders: a press on the track and a drag of the handle set the value along the slider's rect,
// the callback fires once per change, and a progress bar shows its value without a handle.

#include "CanvasFixture.h"

#include "engine/ui/Slider.h"

namespace corvel::test {
namespace {

class SliderTest : public CanvasFixture {
protected:
  // A 200 × 20 slider at the screen's centre: track 412..612, a fill and a handle in an area as
  // big as the slider.
  Slider* MakeSlider() {
    Canvas* canvas = MakeCanvas();
    UIImage* track = MakeImage("slider", *canvas, {0, 0}, {200, 20});
    RectTransform* area = MakeRect("area", *track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectTransform* fill = MakeRect("fill", *area, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->gameObject().AddComponent<UIImage>()->raycastTarget = false;
    RectTransform* handle = MakeRect("handle", *area, {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {10, 0});
    handle->gameObject().AddComponent<UIImage>();
    auto* slider = track->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
    return slider;
  }
  int Next() const { return world.Time().FrameCount() + 1; }

  std::vector<float> changes;
};

TEST_F(SliderTest, APressOnTheTrackAndADragOfTheHandleSetTheValueOncePerChange) {
  Slider* slider = MakeSlider();
  int f = Next();
  script->MovePointerTo(f, {462, 288}).PressKey(f + 1, KeyCode::Mouse0);
  script->MovePointerTo(f + 2, {464, 290});  // under the drag threshold: no drag yet
  script->MovePointerTo(f + 3, {562, 288});
  script->MovePointerTo(f + 5, {562, 300});  // off the track's line, same place along it
  script->MovePointerTo(f + 6, {700, 288});  // past the end
  script->ReleaseKey(f + 7, KeyCode::Mouse0);
  Frames(8);
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
  EXPECT_FLOAT_EQ(slider->Value(), 1);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 1);

  changes.clear();
  slider->SetValue(1);  // unchanged
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_TRUE(changes.empty());
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMax.x, 0.5f);
}

TEST_F(SliderTest, RangesWholeNumbersAndDirectionsMapThePointer) {
  Slider* slider = MakeSlider();
  const struct {
    SliderDirection direction;
    float min, max;
    bool whole;
    Vector2 at;
    float value;
  } cases[] = {
      {SliderDirection::LeftToRight, 0, 10, true, {474, 288}, 3},   // 0.31 of 10, rounded
      {SliderDirection::RightToLeft, 0, 1, false, {462, 288}, 0.75f},
      {SliderDirection::BottomToTop, -1, 1, false, {512, 293}, 0.5f},  // 3/4 up the 20-unit height
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    slider->direction = c.direction;
    slider->minValue = c.min;
    slider->maxValue = c.max;
    slider->wholeNumbers = c.whole;
    const int f = Next();
    script->MovePointerTo(f, c.at).PressKey(f + 1, KeyCode::Mouse0).ReleaseKey(f + 2, KeyCode::Mouse0);
    Frames(3);
    EXPECT_FLOAT_EQ(slider->Value(), c.value);
  }
}

TEST_F(SliderTest, AProgressBarWithoutAHandleFollowsItsValueAndTakesNoPointer) {
  Slider* bar = MakeSlider();
  world.Destroy(&bar->handleRect->gameObject());
  bar->handleRect.Reset();
  bar->SetInteractable(false);
  bar->SetValue(0.3f);
  EXPECT_FLOAT_EQ(bar->fillRect->anchorMax.x, 0.3f);
  const int f = Next();
  script->MovePointerTo(f, {600, 288}).PressKey(f + 1, KeyCode::Mouse0).ReleaseKey(f + 2, KeyCode::Mouse0);
  Frames(3);
  EXPECT_FLOAT_EQ(bar->Value(), 0.3f);
  EXPECT_EQ(changes, (std::vector<float>{0.3f}));
}

}  // namespace
}  // namespace corvel::test
