// Screens by type: one live panel per class under the lasting canvas, made from its template,
// shown once, and gone (with the log line) only when its drop-out has finished.

#include "ScreensFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ButtonAnime.h"
#include "game/ui/ExitPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/LoadPanel.h"
#include "game/ui/LogoutPanel.h"
#include "game/ui/LostPanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/StartPanel.h"
#include "game/ui/TipsPanel.h"
#include "game/ui/WinPanel.h"
#include "game/ui/MsgPanel.h"
#include "game/ui/PausePanel.h"
#include "game/ui/SettingPanel.h"

namespace corvel::test {
namespace {

// A screen that counts what is asked of it.
class CountingPanel : public BasePanel {
public:
  // Counted per object: a panel that is reused keeps its counts, while a newly made one starts
  // again from 0.
  int inits = 0, shows = 0;
  void Init() override { ++inits; }
  void ShowPanel() override {
    ++shows;
    // The base still plays the real pop-in, which the tests that read alpha and scale depend on.
    BasePanel::ShowPanel();
  }
};

// Gives every test a small panel of its own, so the manager's rules are checked apart from the
// shipped screens' content.
class UIManagerTest : public ScreensFixture {
protected:
  UIManagerTest() {
    // Must come before the first show: the template names the component by its type, which the
    // registry has to know.
    world.Registry().Register<CountingPanel>();
    // The manager finds a template by class name, as ui/<class>.json. The form is a separate child
    // because the pop-in and drop-out scale and move it, not the root.
    assets["ui/CountingPanel.json"] = R"({"name": "Counting", "components": [
        {"type": "RectTransform"}, {"type": "CountingPanel", "formTransForm": {"ref": "Form"}}],
      "children": [{"name": "Form", "components": [{"type": "RectTransform"}]}]})";
  }
  // Counts the line logged when a panel is destroyed, so 0 also means that none has gone yet.
  int Deleted() const { return CountLogs("删除面板"); }
};

TEST_F(UIManagerTest, AShownTypeKeepsOneLivePanelUnderTheCanvasAndIsNotShownAgain) {
  CountingPanel* panel = ui().ShowPanel<CountingPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->transform().Parent(), ui().canvasTrans());
  // The canvas belongs to the persistent scene, which is why panels outlive a scene load.
  EXPECT_EQ(ui().canvasTrans()->gameObject().GetScene(), &world.Scenes().PersistentScene());
  // Longer than the 0.3 s fade, so alpha rests at 1 before the second show. A replayed fade would
  // start from 0 and still be far below 1 a frame later.
  RealSeconds(0.5f);
  ASSERT_FLOAT_EQ(panel->panelCanvasGroup->alpha, 1.0f);

  EXPECT_EQ(ui().ShowPanel<CountingPanel>(), panel);
  EXPECT_EQ(ui().GetPanel<CountingPanel>(), panel);
  Frames(1);
  EXPECT_EQ(panel->shows, 1);
  EXPECT_EQ(panel->inits, 1);
  EXPECT_FLOAT_EQ(panel->panelCanvasGroup->alpha, 1.0f) << "the fade-in did not play again";
  EXPECT_EQ(ui().canvasTrans()->ChildCount(), 1);
}

TEST_F(UIManagerTest, HidingDestroysThePanelWhenItsDropOutEndsAndForgetsIt) {
  CountingPanel* panel = ui().ShowPanel<CountingPanel>();
  RealSeconds(0.5f);
  // Taken before hiding, because the panel pointer dangles once the object is destroyed, whereas
  // this reference then reads as empty.
  Ref<GameObject> object = &panel->gameObject();
  ui().HidePanel<CountingPanel>();
  // The two waits bracket the end of the drop-out: not over at 0.3 s, over by 0.6 s.
  RealSeconds(0.3f);
  EXPECT_TRUE(object && object->ActiveSelf()) << "still dropping out";
  EXPECT_EQ(Deleted(), 0);
  RealSeconds(0.3f);
  EXPECT_FALSE(object);
  EXPECT_EQ(Deleted(), 1);
  EXPECT_EQ(ui().GetPanel<CountingPanel>(), nullptr);

  // A new one is made, and shown, the next time.
  CountingPanel* again = ui().ShowPanel<CountingPanel>();
  ASSERT_NE(again, nullptr);
  // The old panel shown a second time would read 2 here.
  EXPECT_EQ(again->shows, 1);
}

TEST_F(UIManagerTest, HidingATypeThatIsNotLiveDoesNothing) {
  // Hidden first with no panel at all, then, below, as a type that is not live beside one that is.
  // Neither may touch the live panel.
  ui().HidePanel<CountingPanel>();
  ui().ShowPanel<CountingPanel>();
  ui().HidePanel<MsgPanel>();
  // Longer than a drop-out, so a removal begun by mistake would have finished and been logged.
  RealSeconds(1);
  EXPECT_EQ(Deleted(), 0);
  EXPECT_NE(ui().GetPanel<CountingPanel>(), nullptr);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

TEST_F(UIManagerTest, AMissingTemplateGivesNothingAndSaysWhich) {
  class Unmade : public BasePanel {
    void Init() override {}
  };
  // The class is registered, so the missing template is the only reason for the show to fail.
  world.Registry().Register<Unmade>();
  EXPECT_EQ(ui().ShowPanel<Unmade>(), nullptr);
  EXPECT_EQ(CountLogs("ui/Unmade.json", LogLevel::Error), 1);
  // A failed show must leave no entry behind for a later lookup to find.
  EXPECT_EQ(ui().GetPanel<Unmade>(), nullptr);
}

TEST_F(UIManagerTest, ATemplateWithoutItsClassIsRefusedAndDestroyed) {
  // Takes the place of the shipped template: it loads properly but carries no MsgPanel component.
  assets["ui/MsgPanel.json"] = R"({"name": "Wrong", "components": [{"type": "RectTransform"}]})";
  EXPECT_EQ(ui().ShowPanel<MsgPanel>(), nullptr);
  EXPECT_EQ(CountLogs("has no MsgPanel", LogLevel::Error), 1);
  // The refused object has until the end of a frame to leave the canvas.
  Frames(1);
  EXPECT_EQ(ui().canvasTrans()->ChildCount(), 0);
}

TEST_F(UIManagerTest, AnOpenPanelSurvivesASceneLoad) {
  assets["scenes/elsewhere.json"] = R"({"objects": [{"name": "Nothing"}]})";
  SettingPanel* panel = ui().ShowPanel<SettingPanel>();
  ASSERT_NE(panel, nullptr);
  world.Scenes().LoadScene("elsewhere");
  Frames(2);
  // The same pointer as before the load: the panel was kept, not made again.
  EXPECT_EQ(ui().GetPanel<SettingPanel>(), panel);
  EXPECT_TRUE(panel->gameObject().ActiveInHierarchy());
}

// Every shipped screen template makes its class with every reference it names resolved (a
// reference that does not resolve is a warning) and its form in place.
TEST_F(UIManagerTest, EveryShippedScreenMakesItsClassCleanly) {
  // The panel type is a template argument fixed at compile time, so each name is paired with a
  // call that already holds its type.
  const std::vector<std::pair<std::string, std::function<BasePanel*()>>> screens = {
      {"StartPanel", [this] { return ui().ShowPanel<StartPanel>(); }},
      {"LoadPanel", [this] { return ui().ShowPanel<LoadPanel>(); }},
      {"MainPanel", [this] { return ui().ShowPanel<MainPanel>(); }},
      {"GamePanel", [this] { return ui().ShowPanel<GamePanel>(); }},
      {"PausePanel", [this] { return ui().ShowPanel<PausePanel>(); }},
      {"SettingPanel", [this] { return ui().ShowPanel<SettingPanel>(); }},
      {"ExitPanel", [this] { return ui().ShowPanel<ExitPanel>(); }},
      {"LogoutPanel", [this] { return ui().ShowPanel<LogoutPanel>(); }},
      {"TipsPanel", [this] { return ui().ShowPanel<TipsPanel>(); }},
      {"MsgPanel", [this] { return ui().ShowPanel<MsgPanel>(); }},
      {"WinPanel", [this] { return ui().ShowPanel<WinPanel>(); }},
      {"LostPanel", [this] { return ui().ShowPanel<LostPanel>(); }},
  };
  for (const auto& [name, show] : screens) {
    SCOPED_TRACE(name);
    BasePanel* panel = show();
    ASSERT_NE(panel, nullptr);
    Frames(1);
    EXPECT_TRUE(panel->formTransForm);
    EXPECT_TRUE(panel->canvasGroup && panel->panelCanvasGroup);
    // The inner group must sit on a direct child of the panel's root, apart from the group that
    // fades the whole panel.
    EXPECT_EQ(panel->canvasGroup->gameObject().transform().Parent(), &panel->transform());
  }
  // Checked once after the loop, so one warning from any screen in the list fails the test.
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 0);
}

// The pop-in's values at real-time points while the game's clock stands still: the form scales
// 1 → 1.5 (0.1 s) → 0.8 (0.12 s) → 1 (0.1 s), the groups fade 0 → 1 over 0.3 s (quadratic out).
TEST_F(UIManagerTest, ThePopInPlaysOnRealTimeWhileTheGameIsPaused) {
  // Stopped before the show, so that only real time can move the tweens.
  world.Time().SetTimeScale(0);
  PausePanel* panel = ui().ShowPanel<PausePanel>();
  ASSERT_NE(panel, nullptr);
  Transform& form = panel->formTransForm->transform();
  // The tweens' clocks count from the frame after the show: its real time is their first step.
  const float dt = 0.01f;
  // Each scale point lies midway through its step: 0.16 is 0.1 + 0.06 and 0.27 is 0.22 + 0.05.
  // Quadratic out at one half gives 1 − 0.5² = 0.75, the factor in the sums below.
  const struct {
    float at;  // real seconds since the show
    float scale;
    float alpha;
  } points[] = {
      {0.05f, 1.375f, 0.3056f},  // halfway up: 1 + 0.5 × 0.75; alpha 1 − (1 − 1/6)²
      {0.16f, 0.975f, 0.7822f},  // halfway down: 1.5 − 0.7 × 0.75; alpha 1 − (1 − 0.16/0.3)²
      {0.27f, 0.95f, 0.99f},     // halfway to rest: 0.8 + 0.2 × 0.75; alpha 1 − 0.1²
      {0.40f, 1.0f, 1.0f},
  };
  float elapsed = 0;
  for (const auto& p : points) {
    SCOPED_TRACE(p.at);
    // The half-step margin absorbs the rounding of repeated float additions. For 0.05 the loop
    // runs at 0.04 (0.045 is less) and stops at 0.05 (0.055 is not), so exactly five frames pass.
    while (elapsed + dt / 2 < p.at) {
      Frames(1, dt);
      elapsed += dt;
    }
    EXPECT_NEAR(form.LocalScale().x, p.scale, 0.01f);
    EXPECT_NEAR(panel->panelCanvasGroup->alpha, p.alpha, 0.01f);
    EXPECT_NEAR(panel->canvasGroup->alpha, p.alpha, 0.01f);
  }
  EXPECT_FLOAT_EQ(world.Time().TimeScale(), 0.0f);
  EXPECT_FLOAT_EQ(world.Time().Time(), 0.0f);
}

TEST_F(UIManagerTest, TheDropOutFallsShrinksAndFadesThenDeactivatesBeforeTheCallback) {
  world.Time().SetTimeScale(0);
  CountingPanel* panel = ui().ShowPanel<CountingPanel>();
  // Lets the pop-in end, so the drop-out starts from full scale and alpha.
  RealSeconds(0.5f);
  // Starts as true, so a callback that never ran could not pass for a deactivated panel.
  bool activeAtCallback = true;
  int callbacks = 0;
  // Hidden directly and not through the manager, which would destroy the panel at the end. Here it
  // stays alive, so the callback and the checks below may still read it.
  panel->HidePanel([&] {
    ++callbacks;
    activeAtCallback = panel->gameObject().ActiveSelf();
  });
  RealSeconds(0.6f);
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(activeAtCallback);
  EXPECT_NEAR(panel->formTransForm->transform().LocalPosition().y, BasePanel::kFallY, 0.5f);
  EXPECT_FLOAT_EQ(panel->formTransForm->transform().LocalScale().x, 0.0f);
  EXPECT_FLOAT_EQ(panel->panelCanvasGroup->alpha, 0.0f);
  // The stored callback is dropped once it has run, so it cannot run a second time.
  EXPECT_FALSE(panel->hideCellBack);
}

TEST_F(UIManagerTest, ButtonsPopInWhenAskedAndGetTheirFeedbackAfterwards) {
  // Replaces the fixture's template before the show. A brings its own ButtonAnime and B has none,
  // which covers both the kept and the added feedback.
  assets["ui/CountingPanel.json"] = R"({"name": "Counting", "components": [
        {"type": "RectTransform"},
        {"type": "CountingPanel", "OpenButtnAnime": true, "fadeTime": 0.5, "buttons": [{"ref": "Form/A"}, {"ref": "Form/B"}]}],
      "children": [{"name": "Form", "components": [{"type": "RectTransform"}],
        "children": [{"name": "A", "components": [{"type": "RectTransform"}, {"type": "ButtonAnime"}]},
                     {"name": "B", "components": [{"type": "RectTransform"}]}]}]})";
  CountingPanel* panel = ui().ShowPanel<CountingPanel>();
  Frames(1);
  GameObject& b = *panel->buttons[1];
  // One frame in, the button is still close to the 0 it grows from.
  EXPECT_LT(b.transform().LocalScale().x, 0.2f);
  RealSeconds(0.6f);
  EXPECT_FLOAT_EQ(b.transform().LocalScale().x, 1.0f);
  // The template gave B no such component, so the panel must have added it.
  EXPECT_NE(b.GetComponent<ButtonAnime>(), nullptr);
  ASSERT_EQ(panel->buttons[0]->GetComponents<ButtonAnime>().size(), 1u) << "one it had already is kept alone";

  // Both grow under the pointer and settle back, from their rest scale (not the pop-in's 0).
  for (GameObject* button : {panel->buttons[0].Get(), panel->buttons[1].Get()}) {
    SCOPED_TRACE(button->Name());
    ButtonAnime* anime = button->GetComponent<ButtonAnime>();
    PointerEventData e;
    anime->OnPointerEnter(e);
    // Long enough for the growth to settle at 1.15. Had the rest scale been taken during the
    // pop-in, the button would settle at a smaller size.
    RealSeconds(0.3f);
    EXPECT_NEAR(button->transform().LocalScale().x, 1.15f, 1e-4f);
    anime->OnPointerExit(e);
    RealSeconds(0.3f);
    EXPECT_NEAR(button->transform().LocalScale().x, 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace corvel::test
