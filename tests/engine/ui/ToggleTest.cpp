// Toggles: a click flips the state and the checkmark, once per change, and only while interactable.

#include "CanvasFixture.h"

#include "engine/ui/Toggle.h"

namespace corvel::test {
namespace {

// Clicks a toggle at the screen's centre through scripted pointer input, then sets it from code,
// comparing its state, its checkmark and the changes it reports. The state starts on, and each
// later step builds on the one before.
class ToggleTest : public CanvasFixture {};

TEST_F(ToggleTest, AClickFlipsTheStateAndTheCheckmarkWhileInteractable) {
  Canvas* canvas = MakeCanvas();
  UIImage* box = MakeImage("toggle", *canvas, {0, 0}, {20, 20});
  UIImage* check = MakeImage("check", *box, {0, 0}, {14, 14});
  // The checkmark covers the point being clicked, so it must let the pointer through to the box.
  check->raycastTarget = false;
  auto* toggle = box->gameObject().AddComponent<Toggle>();
  toggle->graphic = check;
  std::vector<bool> changes;
  toggle->onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
  EXPECT_TRUE(toggle->IsOn());

  auto click = [&] {
    const int f = world.Time().FrameCount() + 1;
    script->MovePointerTo(f, {512, 288}).PressKey(f, KeyCode::Mouse0).ReleaseKey(f + 1, KeyCode::Mouse0);
    Frames(2);
  };
  click();
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(check->IsActiveAndEnabled());
  click();
  EXPECT_TRUE(check->IsActiveAndEnabled());
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->IsActiveAndEnabled());
  toggle->SetIsOn(false);  // unchanged
  toggle->SetInteractable(false);
  click();
  EXPECT_FALSE(toggle->IsOn());
  // Only the first two clicks report; the silent set, the unchanged set and the click while not
  // interactable add nothing.
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace corvel::test
