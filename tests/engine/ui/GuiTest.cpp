// The interface pass and the labels it records, on the null GUI backend: which components get
// OnGUI and when, how labels stack and how each frame's record starts over, and that an
// exception in one OnGUI is logged without ending the pass.

#include "support/WorldFixture.h"

#include <stdexcept>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/GuiSystem.h"
#include "engine/ui/NullGuiBackend.h"

namespace corvel::test {
namespace {

// Draws its texts as stacked labels and counts its passes.
class Painter : public Component {
public:
  std::vector<std::string> texts;
  int passes = 0;
  // Counts the pass before drawing, so a painter without texts still shows that it was called.
  void OnGUI() override {
    ++passes;
    for (const std::string& t : texts) world().Service<Gui>().Label(t);
  }
};
// Inherits the handler: still an interface component.
class DerivedPainter : public Painter {};
// The counterpart to Painter: it overrides a different handler, so overriding just any method must
// not set hasOnGUI.
class Plain : public Component {
public:
  void Update() override {}
};

class GuiTest : public WorldFixture {
protected:
  // The pass needs its system in the world; asking for it here lets Frames run OnGUI in the tests
  // that use the fixture's world.
  GuiTest() { GuiSystem::Of(world); }
  Painter* AddPainter(const std::string& name, std::vector<std::string> texts = {}, Transform* parent = nullptr) {
    auto* p = world.CreateGameObject(name, parent)->AddComponent<Painter>();
    p->texts = std::move(texts);
    return p;
  }
  // Refers to the record held by the Gui service, which starts over with each frame; Texts copies
  // the strings out instead.
  const std::vector<GuiLabel>& Labels() { return world.Service<Gui>().Labels(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const GuiLabel& l : Labels()) out.push_back(l.text);
    return out;
  }
};

TEST_F(GuiTest, OnlyClassesThatOverrideOnGUIJoinThePass) {
  EXPECT_TRUE(ComponentType::Of<Painter>().hasOnGUI);
  // DerivedPainter declares nothing itself, so the flag has to take inherited overrides into
  // account.
  EXPECT_TRUE(ComponentType::Of<DerivedPainter>().hasOnGUI);
  EXPECT_FALSE(ComponentType::Of<Plain>().hasOnGUI);
  EXPECT_FALSE(ComponentType::Of<Camera>().hasOnGUI);
}

TEST_F(GuiTest, OnGUIRunsOncePerPassOnStartedRunningComponentsOnly) {
  Painter* running = AddPainter("running");
  Painter* disabled = AddPainter("disabled");
  disabled->SetEnabled(false);
  Painter* inactive = AddPainter("inactive");
  inactive->gameObject().SetActive(false);
  GameObject* hiddenParent = world.CreateGameObject("parent");
  Painter* underInactive = AddPainter("child", {}, &hiddenParent->transform());
  // The child stays active itself; only its parent is switched off, and that must be enough to
  // keep it out of the pass.
  hiddenParent->SetActive(false);
  Painter* destroyed = AddPainter("destroyed");
  Painter* componentGoes = AddPainter("component goes");

  // RunGUI runs a pass without stepping the world, so no component has had its Start yet.
  world.RunGUI();
  EXPECT_EQ(running->passes, 0) << "not before Start";

  Frames(1);
  EXPECT_EQ(running->passes, 1);
  world.RunGUI();
  world.RunGUI();
  EXPECT_EQ(running->passes, 3) << "once per pass";

  world.Destroy(&destroyed->gameObject());
  world.Destroy(componentGoes);
  world.RunGUI();
  // Reading through these pointers is still valid because Destroy only marks the objects. After
  // the Frames call below they must not be used again.
  EXPECT_EQ(destroyed->passes, 3) << "marked destroyed: out of the pass at once";
  EXPECT_EQ(componentGoes->passes, 3);
  Frames(3);  // the destroyed ones' memory goes; the pass must not reach it
  // 3 passes so far, 1 from RunGUI after the destruction and 3 from the frames make 7.
  EXPECT_EQ(running->passes, 7);

  running->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(running->passes, 7) << "stops while disabled";
  EXPECT_EQ(disabled->passes, 0);
  EXPECT_EQ(inactive->passes, 0);
  EXPECT_EQ(underInactive->passes, 0);

  running->SetEnabled(true);
  disabled->SetEnabled(true);
  hiddenParent->SetActive(true);
  // A single frame both starts the newly enabled components and includes them in its pass, so
  // their counts go straight from 0 to 1.
  Frames(1);
  EXPECT_EQ(running->passes, 8);
  EXPECT_EQ(disabled->passes, 1) << "started once enabled";
  EXPECT_EQ(underInactive->passes, 1);
}

TEST_F(GuiTest, LabelsStackTopDownInCallOrderAndEachFrameStartsEmpty) {
  // The three texts cover a plain line, a line break and an empty string; the second painter shows
  // that the stack carries on from one component to the next.
  Painter* first = AddPainter("first", {"one", "two\nlines", ""});
  AddPainter("second", {"three"});
  Frames(1);
  ASSERT_EQ(Texts(), (std::vector<std::string>{"one", "two\nlines", "", "three"}));
  const auto& labels = Labels();
  EXPECT_EQ(labels[0].rect.x, 0);
  EXPECT_EQ(labels[0].rect.y, 0);
  for (size_t i = 1; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].rect.x, 0) << i;
    EXPECT_EQ(labels[i].rect.y, labels[i - 1].rect.Bottom()) << i << " sits right below the one before";
  }
  const float line = NullGuiBackend::kLineHeight;
  EXPECT_EQ(labels[0].rect.height, line + 2 * Gui::kPadding);
  EXPECT_EQ(labels[1].rect.height, 2 * line + 2 * Gui::kPadding) << "a line per line break";
  // The width comes from "lines" with 5 cells, not from "two" with 3.
  EXPECT_EQ(labels[1].rect.width, 5 * NullGuiBackend::kCellWidth + 2 * Gui::kPadding) << "the widest line";
  EXPECT_EQ(labels[2].rect.height, line + 2 * Gui::kPadding) << "an empty label still takes a line";

  Frames(1);
  // The record still holds 4 labels after a second frame; without the reset it would hold 8.
  EXPECT_EQ(Labels().size(), 4u) << "redrawn, not added to";
  first->SetEnabled(false);
  Frames(1);
  ASSERT_EQ(Texts(), (std::vector<std::string>{"three"}));
  EXPECT_EQ(Labels()[0].rect.y, 0) << "the stack starts at the top again";
}

TEST_F(GuiTest, ALabelInARectangleKeepsItAndLeavesTheStackAlone) {
  class Mixed : public Component {
  public:
    void OnGUI() override {
      Gui& gui = world().Service<Gui>();
      gui.Label("above");
      // The explicit rectangle is recorded unchanged and does not move the stacking position, so
      // "below" lands directly under "above".
      gui.Label(GuiRect{400, 80, 200, 50}, "placed");
      gui.Label("below");
    }
  };
  world.CreateGameObject("mixed")->AddComponent<Mixed>();
  Frames(1);
  const auto& labels = Labels();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_TRUE(labels[1].inRect);
  EXPECT_EQ(labels[1].rect, (GuiRect{400, 80, 200, 50}));
  EXPECT_FALSE(labels[2].inRect);
  EXPECT_EQ(labels[2].rect.y, labels[0].rect.Bottom());
  // The null backend counts code points, not bytes.
  EXPECT_EQ(NullGuiBackend::MeasureFixed("服务器\nab").x, 3 * NullGuiBackend::kCellWidth);
}

TEST_F(GuiTest, AnExceptionInOnGUIIsLoggedAndThePassGoesOn) {
  class Thrower : public Component {
  public:
    void OnGUI() override {
      // Recorded before the exception, this label stays in the frame's record.
      world().Service<Gui>().Label("before the throw");
      throw std::runtime_error("boom");
    }
  };
  world.CreateGameObject("thrower")->AddComponent<Thrower>();
  Painter* after = AddPainter("after", {"after"});
  // Two frames show that a component that threw is called again in the next pass, while the record
  // keeps only the last frame's two labels.
  Frames(2);
  EXPECT_EQ(CountLogs("Thrower.OnGUI on 'thrower': boom", LogLevel::Exception), 2) << "once per frame";
  EXPECT_EQ(after->passes, 2);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"before the throw", "after"}));
}

TEST_F(GuiTest, ThePassRunsAfterTheWorldsRenderOfTheSameFrame) {
  class DrawReader : public Component {
  public:
    std::vector<int> seen;
    // Reads the draw count from inside the pass, which makes the order of rendering and interface
    // visible.
    void OnGUI() override { seen.push_back(world().GetSystem<RenderSystem>()->LastDraws()); }
  };
  World fresh("fresh");
  World::Scope scope(fresh);
  GuiSystem::Of(fresh);
  // Nothing here asked for a RenderSystem, so this also shows that GuiSystem::Of brings one along.
  ASSERT_NE(fresh.GetSystem<RenderSystem>(), nullptr) << "made first, so it renders first";
  fresh.CreateGameObject("camera")->AddComponent<Camera>();
  auto* reader = fresh.CreateGameObject("reader")->AddComponent<DrawReader>();
  fresh.Step(kFrame);
  GameObject* box = fresh.CreateGameObject("box");
  box->transform().SetPosition({0, 0, 5});
  box->AddComponent<MeshRenderer>();
  fresh.Step(kFrame);
  // The first step has no box and draws 0, the second draws 1. A pass running ahead of the render
  // would still see the previous count and give 0 for the second step.
  EXPECT_EQ(reader->seen, (std::vector<int>{0, 1})) << "the box's draw is counted before that frame's pass";
}

}  // namespace
}  // namespace corvel::test
