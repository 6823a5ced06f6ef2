// Drop-downs: a click opens the list over everything on the canvas, a click on a row picks it
// and closes the list, a click elsewhere only closes it; the callback fires once per change.

#include "CanvasFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/UIText.h"

namespace corvel::test {
namespace {

class DropdownTest : public CanvasFixture {
protected:
  // A 160 × 30 drop-down centred at (512, 288) + `offset`: box 432..592 × 273..303.
  Dropdown* MakeDropdown(Vector2 offset = {0, 0}) {
    UIImage* box = MakeImage("view", *canvas, offset, {160, 30});
    RectTransform* captionRect = MakeRect("caption", *box, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* caption = captionRect->gameObject().AddComponent<UIText>();
    caption->raycastTarget = false;
    auto* dropdown = box->gameObject().AddComponent<Dropdown>();
    dropdown->captionText = caption;
    dropdown->rowHeight = 28;
    dropdown->SetOptions({"Both", "FPS", "TPS"});
    dropdown->onValueChanged.Subscribe([this](int v) { picks.push_back(v); });
    return dropdown;
  }
  // The last element showing `text`: a row's label, drawn after the caption.
  const NullRenderBackend::RecordedCanvasElement* Row(std::string_view text) {
    const auto& elements = Null().CanvasElements();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
      if (it->text == text) return &*it;
    return nullptr;
  }
  void Click(Vector2 at) {
    const int f = world.Time().FrameCount() + 1;
    script->MovePointerTo(f, at).PressKey(f, KeyCode::Mouse0).ReleaseKey(f + 1, KeyCode::Mouse0);
    Frames(2);
  }

  Canvas* canvas = MakeCanvas();
  std::vector<int> picks;
};

TEST_F(DropdownTest, AClickOpensTheListAClickOnARowPicksItAndAClickElsewhereOnlyCloses) {
  Dropdown* dropdown = MakeDropdown();
  // A button where the list will open (made after the drop-down, so later in draw order) and
  // one far from it.
  auto* under = MakeImage("under", *canvas, {0, -57}, {300, 20})->gameObject().AddComponent<Button>();
  auto* far = MakeImage("far", *canvas, {-450, -250}, {40, 40})->gameObject().AddComponent<Button>();
  int underClicks = 0, farClicks = 0;
  under->onClick.Subscribe([&] { ++underClicks; });
  far->onClick.Subscribe([&] { ++farClicks; });
  EXPECT_EQ(dropdown->captionText->text, "Both");

  Click({512, 288});
  ASSERT_TRUE(dropdown->IsExpanded());
  // The rows hang under the box, drawn after everything else on the canvas.
  const auto& elements = Null().CanvasElements();
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements.back().text, "TPS");
  const auto* fps = Row("FPS");
  ASSERT_NE(fps, nullptr);
  EXPECT_FLOAT_EQ(fps->y + fps->height, 273 - 28);

  Click({512, 231});  // row 1, over the other button
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->Value(), 1);
  EXPECT_EQ(dropdown->captionText->text, "FPS");
  EXPECT_EQ(picks, (std::vector<int>{1}));
  EXPECT_EQ(underClicks, 0);
  Frames(1);
  EXPECT_EQ(ElementWithText("TPS"), nullptr);

  // Open, then a click on the far button closes the list and reaches nothing.
  Click({512, 288});
  ASSERT_TRUE(dropdown->IsExpanded());
  Click({62, 38});
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(farClicks, 0);
  EXPECT_EQ(picks, (std::vector<int>{1}));
  Click({62, 38});
  EXPECT_EQ(farClicks, 1);

  // Picking the current row, or setting it without notice, raises nothing.
  Click({512, 288});
  Click({512, 231});
  dropdown->SetValueWithoutNotify(2);
  EXPECT_EQ(dropdown->captionText->text, "TPS");
  dropdown->SetValue(7);  // clamped to the last
  EXPECT_EQ(picks, (std::vector<int>{1}));
}

TEST_F(DropdownTest, WithNoRoomBelowTheListOpensAbove) {
  Dropdown* dropdown = MakeDropdown({0, -260});  // box 13..43
  Click({512, 28});
  ASSERT_TRUE(dropdown->IsExpanded());
  const auto* both = Row("Both");
  ASSERT_NE(both, nullptr);
  EXPECT_FLOAT_EQ(both->y, 43 + 2 * 28);
  Click({512, 43 + 28 + 14});  // row 1
  EXPECT_EQ(dropdown->Value(), 1);
}

}  // namespace
}  // namespace corvel::test
