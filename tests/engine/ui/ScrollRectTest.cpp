// Scroll views: the wheel and drags move the content inside its bounds, the normalized position
// follows content that grows or shrinks, a scrollbar shows and sets it, and rows outside the
// masked viewport are not hit.

#include "CanvasFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiEventSystem.h"

namespace corvel::test {
namespace {

class ScrollRectTest : public CanvasFixture {
protected:
  // A 200 × 200 view centred on the screen (412..612 × 188..388) onto a list of 40-unit rows,
  // 400 units of them, scrolling vertically.
  ScrollRectTest() {
    Canvas* canvas = MakeCanvas();
    UIImage* view = MakeImage("view", *canvas, {0, 0}, {200, 200});
    view->gameObject().AddComponent<RectMask>();
    content = MakeRect("content", *view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 400});
    for (int i = 0; i < 10; ++i) {
      RectTransform* row = MakeRect("row", *content, {0, 1}, {1, 1}, {0.5f, 1}, {0, -40.0f * static_cast<float>(i)},
                                    {0, 40});
      row->gameObject().AddComponent<UIImage>();
      auto* button = row->gameObject().AddComponent<Button>();
      button->onClick.Subscribe([this, i] { clicked.push_back(i); });
    }
    scroll = view->gameObject().AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
  }
  int Next() const { return world.Time().FrameCount() + 1; }
  void Wheel(float notches) {
    script->MovePointerTo(Next(), {512, 288}).Scroll(Next(), {0, notches});
    Frames(1);
  }

  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollRectTest, TheWheelAndDragsMoveTheContentAndStopAtItsEnds) {
  Frames(1);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
  Wheel(-1);  // towards the player: further down the list
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 30);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.85f);
  Wheel(-20);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
  Wheel(3);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.45f);
  Wheel(50);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);

  // A drag follows the pointer from where it was pressed, on the vertical axis only, and takes
  // the press from the row under it.
  int f = Next();
  script->MovePointerTo(f, {512, 300}).PressKey(f, KeyCode::Mouse0);
  script->MovePointerTo(f + 1, {540, 360});
  script->MovePointerTo(f + 2, {560, 400});
  Frames(3);
  EXPECT_TRUE(scroll->Dragging());
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100);
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.5f);
  script->MovePointerTo(Next(), {560, 900});  // far past the end
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
  script->ReleaseKey(Next(), KeyCode::Mouse0);
  Frames(1);
  EXPECT_FALSE(scroll->Dragging());
  EXPECT_TRUE(clicked.empty());

  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollRectTest, ThePositionFollowsContentThatGrowsOrShrinks) {
  scroll->SetVerticalNormalizedPosition(0);  // the bottom: the content 200 units up
  content->SetHeight(600);                   // grows downwards, keeping where it is
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.5f);
  content->SetHeight(300);  // the bottom would rise into the view: it is pulled back down
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 100);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0);
  content->SetHeight(120);  // fits: it sits at the top
  Frames(1);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
  Wheel(-2);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollRectTest, RowsOutsideTheViewportAreNotHitAndThoseInsideAreClicked) {
  Frames(1);
  // Row 5 spans 148..188 on screen, under the view's bottom edge; row 0 is at its top.
  EXPECT_EQ(UiEventSystem::Of(world).Raycast(world, {512, 170}), nullptr);
  int f = Next();
  script->MovePointerTo(f, {512, 170}).PressKey(f, KeyCode::Mouse0).ReleaseKey(f + 1, KeyCode::Mouse0);
  script->MovePointerTo(f + 2, {512, 370}).PressKey(f + 2, KeyCode::Mouse0).ReleaseKey(f + 3, KeyCode::Mouse0);
  Frames(4);
  EXPECT_EQ(clicked, (std::vector<int>{0}));
  // Scrolled to the bottom, row 9 sits where row 4 was.
  scroll->SetVerticalNormalizedPosition(0);
  f = Next();
  script->PressKey(f, KeyCode::Mouse0).ReleaseKey(f + 1, KeyCode::Mouse0);
  Frames(2);
  EXPECT_EQ(clicked, (std::vector<int>{0, 5}));
}

TEST_F(ScrollRectTest, AScrollbarShowsThePositionAndSetsIt) {
  UIImage* track = MakeImage("bar", *scroll, {110, 0}, {10, 200});
  auto* bar = track->gameObject().AddComponent<Slider>();
  bar->direction = SliderDirection::BottomToTop;
  scroll->SetEnabled(false);
  scroll->verticalScrollbar = bar;
  scroll->SetEnabled(true);
  Frames(1);
  EXPECT_FLOAT_EQ(bar->Value(), 1);
  Wheel(-2);
  Frames(1);
  EXPECT_FLOAT_EQ(bar->Value(), 0.7f);
  bar->SetValue(0.25f);
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.25f);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 150);
}

}  // namespace
}  // namespace corvel::test
