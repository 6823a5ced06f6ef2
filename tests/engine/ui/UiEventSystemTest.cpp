// The canvas's pointer events: the front-most raycast target, what lets the pointer through,
// clicks bubbling to their handler, enter and exit, drag and drop onto a slot under the dragged
// image, the pointer over a canvas keeping a press from gameplay, and all of it at time scale 0.

#include "CanvasFixture.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiEventSystem.h"

namespace corvel::test {
namespace {

// Gameplay's reading of the fire button: a press the canvas took is not a shot.
class FireProbe : public Component {
public:
  int shots = 0;
  void Update() override {
    if (Input::GetButtonDown("Fire1") && !UiEventSystem::IsPointerOverUi()) ++shots;
  }
};

// What a drag handler of the game does: the rect follows the pointer from where it was taken.
class DragRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
  Vector2 offset;
  int ended = 0;
  void OnBeginDrag(PointerEventData& e) override {
    RectTransform* rt = GetComponent<RectTransform>();
    offset = rt->anchoredPosition - e.position;
  }
  void OnDrag(PointerEventData& e) override { GetComponent<RectTransform>()->anchoredPosition = e.position + offset; }
  void OnEndDrag(PointerEventData&) override { ++ended; }
};

class DropSlot : public Component, public IDropHandler {
public:
  std::vector<std::string> dropped;
  void OnDrop(PointerEventData& e) override { dropped.push_back(e.pointerDrag ? e.pointerDrag->Name() : "?"); }
};

class PointerLog : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerClickHandler {
public:
  std::vector<std::string> seen;
  void OnPointerEnter(PointerEventData&) override { seen.push_back("enter " + gameObject().Name()); }
  void OnPointerExit(PointerEventData&) override { seen.push_back("exit " + gameObject().Name()); }
  void OnPointerClick(PointerEventData& e) override {
    seen.push_back(Str("click ", gameObject().Name(), " ", e.button, " at ", e.position.x, ",", e.position.y));
  }
};

class UiEventSystemTest : public CanvasFixture {
protected:
  UiEventSystemTest() {
    world.Registry().Register<FireProbe>();
    world.Registry().Register<DragRect>();
    world.Registry().Register<DropSlot>();
    world.Registry().Register<PointerLog>();
  }
  // Frame numbers as the scripted source counts them: the next Step is frame Next().
  int Next() const { return world.Time().FrameCount() + 1; }
  void Click(Vector2 at, int button = 0) {
    const int f = Next();
    script->MovePointerTo(f, at).PressKey(f + 1, MouseButtonKey(button)).ReleaseKey(f + 2, MouseButtonKey(button));
    Frames(3);
  }
  GameObject* Hit(Vector2 at) { return UiEventSystem::Of(world).Raycast(world, at); }
};

TEST_F(UiEventSystemTest, TheFrontMostRaycastTargetIsHitAndWhatIsNotOneLetsThePointerThrough) {
  Canvas* canvas = MakeCanvas();
  UIImage* back = MakeImage("back", *canvas, {0, 0}, {200, 200});
  UIImage* front = MakeImage("front", *canvas, {0, 0}, {100, 100});
  const Vector2 centre{512, 288};
  EXPECT_EQ(Hit(centre), &front->gameObject());
  EXPECT_EQ(Hit({512 + 70, 288}), &back->gameObject());  // outside the smaller one
  EXPECT_EQ(Hit({512 + 120, 288}), nullptr);

  const struct {
    const char* what;
    std::function<void()> apply, undo;
  } passes[] = {
      {"not a raycast target", [&] { front->raycastTarget = false; }, [&] { front->raycastTarget = true; }},
      {"inactive", [&] { front->gameObject().SetActive(false); }, [&] { front->gameObject().SetActive(true); }},
      {"in a group that does not block", [&] { front->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       [&] { front->GetComponent<CanvasGroup>()->blocksRaycasts = true; }},
  };
  for (const auto& p : passes) {
    SCOPED_TRACE(p.what);
    p.apply();
    EXPECT_EQ(Hit(centre), &back->gameObject());
    p.undo();
    EXPECT_EQ(Hit(centre), &front->gameObject());
  }

  // Under a mask, the part of a child outside the mask's rect is not hit.
  back->gameObject().AddComponent<RectMask>();
  front->transform().SetParent(&back->transform(), false);
  front->rectTransform()->anchoredPosition = {100, 0};  // 50..150 right of the centre; back ends at 100
  EXPECT_EQ(Hit({512 + 75, 288}), &front->gameObject());
  EXPECT_EQ(Hit({512 + 120, 288}), nullptr);
  front->transform().SetParent(&canvas->transform(), false);
  front->rectTransform()->anchoredPosition = {0, 0};

  // A canvas sorted in front wins whatever the hierarchy order.
  Canvas* overlay = MakeCanvas("overlay", 10);
  UIImage* top = MakeImage("top", *overlay, {0, 0}, {50, 50});
  canvas->transform().SetAsLastSibling();
  EXPECT_EQ(Hit(centre), &top->gameObject());
}

TEST_F(UiEventSystemTest, AClickReachesTheNearestHandlerUpTheTreeAndKeepsFireFromGameplay) {
  world.Time().SetTimeScale(0);  // a pause menu
  Canvas* canvas = MakeCanvas();
  UIImage* image = MakeImage("button", *canvas, {0, 0}, {160, 40});
  auto* button = image->gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  UIImage* icon = MakeImage("icon", *image, {0, 0}, {20, 20});  // in front, no handler of its own
  auto* probe = world.CreateGameObject("player")->AddComponent<FireProbe>();

  Click({512, 288});  // on the icon
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->shots, 0);
  Click({512 + 70, 288});  // on the button beside the icon
  EXPECT_EQ(clicks, 2);
  Click({100, 100});  // over the world
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(probe->shots, 1);
  Click({512, 288}, 1);  // a right click is not a button's click
  EXPECT_EQ(clicks, 2);

  button->SetInteractable(false);
  EXPECT_EQ(image->tint, button->colors.disabledColor);
  Click({512, 288});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(probe->shots, 1);  // still the canvas's

  // Pressed on the button and released off it: no click.
  button->SetInteractable(true);
  const int f = Next();
  script->MovePointerTo(f, {512, 288}).PressKey(f + 1, KeyCode::Mouse0).MovePointerTo(f + 2, {100, 100});
  script->ReleaseKey(f + 3, KeyCode::Mouse0);
  Frames(4);
  EXPECT_EQ(clicks, 2);
  (void)icon;
}

TEST_F(UiEventSystemTest, EnterAndExitFollowThePointersPathAndClicksCarryTheButtonAndPosition) {
  Canvas* canvas = MakeCanvas();
  UIImage* panel = MakeImage("panel", *canvas, {0, 0}, {300, 300});
  auto* panelLog = panel->gameObject().AddComponent<PointerLog>();
  UIImage* slot = MakeImage("slot", *panel, {-50, 0}, {40, 40});
  auto* slotLog = slot->gameObject().AddComponent<PointerLog>();
  int f = Next();
  script->MovePointerTo(f, {462, 288}).MovePointerTo(f + 1, {600, 288}).MovePointerTo(f + 2, {900, 288});
  Frames(3);
  EXPECT_EQ(panelLog->seen, (std::vector<std::string>{"enter panel", "exit panel"}));
  EXPECT_EQ(slotLog->seen, (std::vector<std::string>{"enter slot", "exit slot"}));
  slotLog->seen.clear();
  Click({462, 280}, 1);
  EXPECT_EQ(slotLog->seen, (std::vector<std::string>{"enter slot", "click slot 1 at 462,280"}));
}

TEST_F(UiEventSystemTest, ADraggedImageDropsOnTheSlotUnderItAndNeverOnItself) {
  Canvas* canvas = MakeCanvas();
  UIImage* slot = MakeImage("slot", *canvas, {200, 0}, {80, 80});
  auto* drop = slot->gameObject().AddComponent<DropSlot>();
  UIImage* item = MakeImage("item", *canvas, {0, 0}, {60, 60});  // later: drawn in front of the slot
  auto* dragger = item->gameObject().AddComponent<DragRect>();
  item->gameObject().AddComponent<DropSlot>();  // an item may take drops of others, never its own

  int f = Next();
  script->MovePointerTo(f, {512, 288}).PressKey(f + 1, KeyCode::Mouse0);
  for (int i = 1; i <= 10; ++i) script->MovePointerTo(f + 1 + i, {512 + 20.0f * i, 288});
  script->ReleaseKey(f + 12, KeyCode::Mouse0);
  Frames(13);
  // The item followed the pointer from where the drag began (one step past the press) onto the
  // slot, and sits over it, under the pointer.
  EXPECT_FLOAT_EQ(item->rectTransform()->anchoredPosition.x, 180);
  EXPECT_EQ(Hit({712, 288}), &item->gameObject());
  EXPECT_EQ(drop->dropped, (std::vector<std::string>{"item"}));
  EXPECT_TRUE(item->GetComponent<DropSlot>()->dropped.empty());
  EXPECT_EQ(dragger->ended, 1);

  // Dropped over nothing: the drag ends and nobody takes it.
  f = Next();
  script->PressKey(f, KeyCode::Mouse0).MovePointerTo(f + 1, {712, 100}).ReleaseKey(f + 2, KeyCode::Mouse0);
  Frames(3);
  EXPECT_EQ(drop->dropped.size(), 1u);
  EXPECT_EQ(dragger->ended, 2);
}

TEST_F(UiEventSystemTest, ATouchPressesLikeTheLeftButton) {
  Canvas* canvas = MakeCanvas();
  auto* button = MakeImage("button", *canvas, {0, 0}, {100, 100})->gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  const int f = Next();
  script->BeginTouch(f, 3, {512, 288}).EndTouch(f + 1, 3, {512, 288});
  Frames(3);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace corvel::test
