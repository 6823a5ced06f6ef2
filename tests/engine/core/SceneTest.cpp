// Scenes by name: synchronous and multi-frame loads, the scene-loaded event, loaded scenes,
// the active scene's name, and objects that survive loads.

#include "support/WorldFixture.h"

#include "engine/core/FieldVisitor.h"

namespace corvel::test {
namespace {

// Moves its object to the persistent scene as it wakes. The journal entry on destruction lets a
// test prove that a later load did not take the object along.
class Keeper : public Component {
public:
  void Awake() override { world().DontDestroyOnLoad(&gameObject()); }
  void OnDestroy() override { world().Service<Journal>().Add("keeper destroyed"); }
};

class Marker : public Component {
public:
  // Records the active scene's name at the moment of waking, which shows whether the name has
  // already switched when the new objects run their Awake.
  void Awake() override { world().Service<Journal>().Add(Str("awake in ", world().Scenes().ActiveSceneName())); }
  void Start() override { world().Service<Journal>().Add("marker start"); }
  void OnDestroy() override { world().Service<Journal>().Add("marker destroyed"); }
};

// Loads the next scene from its Update, as a menu button would.
class Loader : public Component {
public:
  std::string Next;
  // Lets the scene JSON fill Next by its key. An empty value means there is nothing to load.
  void Fields(FieldVisitor& v) override { v("Next", Next); }
  void Update() override {
    if (!Next.empty()) world().Scenes().LoadScene(Next);
    // Cleared so that the request is made once and not again on the next Update.
    Next.clear();
  }
};

class SceneTest : public WorldFixture {
protected:
  SceneTest() {
    // The names in the "type" entries of the JSON below refer to these registered classes, so
    // registration comes before the first load.
    world.Registry().Register<Keeper>();
    world.Registry().Register<Marker>();
    world.Registry().Register<Loader>();
    assets["scenes/title.json"] = R"({"objects": [
      {"name": "Managers", "components": [{"type": "Keeper"}]},
      {"name": "TitleThing", "components": [{"type": "Marker"}, {"type": "Loader", "Next": "mainmenu"}]}]})";
    assets["scenes/mainmenu.json"] = R"({"objects": [{"name": "Menu", "components": [{"type": "Marker"}]}]})";
    assets["scenes/arena.json"] = R"({"objects": [{"name": "Arena", "components": [{"type": "Marker"}]}]})";
    token_ = world.Scenes().sceneLoaded.Subscribe(
        [this](Scene& s, LoadSceneMode) { loaded.push_back(s.Name()); });
  }
  // The handler captures this and writes to loaded, which is destroyed before the base fixture's
  // world. Unsubscribing here keeps the event from reaching a dead vector.
  ~SceneTest() override { world.Scenes().sceneLoaded.Unsubscribe(token_); }
  std::vector<std::string> loaded;
  Journal& journal() { return world.Service<Journal>(); }

private:
  uint64_t token_;
};

TEST_F(SceneTest, ASynchronousLoadDuringAFrameSwitchesAtItsEndAndKeepsPersistentObjects) {
  // No frame is running, so the load is complete when the call returns: the name and the event can
  // be checked straight away.
  ASSERT_TRUE(world.Scenes().LoadScene("title"));
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "title");
  EXPECT_EQ(loaded, (std::vector<std::string>{"title"}));
  GameObject* managers = world.Find("Managers");
  ASSERT_NE(managers, nullptr);
  EXPECT_EQ(managers->GetScene(), &world.Scenes().PersistentScene());

  Frames(1);  // the loader asks for "mainmenu" in its Update
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "mainmenu");
  EXPECT_EQ(loaded, (std::vector<std::string>{"title", "mainmenu"}));
  EXPECT_EQ(world.Find("TitleThing"), nullptr);
  // The pointer itself is compared, so an object rebuilt under the same name would not pass.
  EXPECT_EQ(world.Find("Managers"), managers);
  EXPECT_FALSE(journal().Has("keeper destroyed"));
  // The old scene went before the new one woke.
  EXPECT_LT(journal().IndexOf("marker destroyed"), journal().IndexOf("awake in mainmenu"));
  // Managers still lives in the persistent scene, but that scene is not counted among the loaded
  // ones.
  ASSERT_EQ(world.Scenes().LoadedScenes().size(), 1u);
  EXPECT_EQ(world.Scenes().LoadedScenes()[0]->Name(), "mainmenu");
  // The switch comes at the end of the frame, so no time has been added to the new level's clock
  // yet.
  EXPECT_NEAR(world.Time().TimeSinceLevelLoad(), 0.0f, 1e-6f);
}

TEST_F(SceneTest, AMultiFrameLoadShowsProgressAndWaitsForActivation) {
  world.Scenes().LoadScene("arena");
  auto load = world.Scenes().LoadSceneAsync("mainmenu");
  ASSERT_TRUE(load);
  // Has to be set before any frame runs, or the load could activate the scene as soon as it is
  // ready.
  load->SetAllowSceneActivation(false);
  Frames(1);
  EXPECT_GT(load->Progress(), 0.0f);
  Frames(1);
  // 0.9 means built and waiting for permission; the three further frames below must not push it
  // past that point.
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  EXPECT_EQ(world.Find("Menu"), nullptr) << "built but not yet part of the world";
  Frames(3);
  EXPECT_FALSE(load->IsDone());
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "arena");
  load->SetAllowSceneActivation(true);
  Frames(1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "mainmenu");
  EXPECT_NE(world.Find("Menu"), nullptr);
  EXPECT_EQ(loaded.back(), "mainmenu");
}

TEST_F(SceneTest, AdditiveLoadsListEveryScene) {
  world.Scenes().LoadScene("title");
  world.Scenes().LoadScene("mainmenu", LoadSceneMode::Additive);
  // No frame has run, so the Loader in title has not yet asked for its own scene and the list
  // shows just these two loads, in load order.
  auto scenes = world.Scenes().LoadedScenes();
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]->Name(), "title");
  EXPECT_EQ(scenes[1]->Name(), "mainmenu");
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "title");
  EXPECT_TRUE(world.Scenes().UnloadScene("title"));
  Frames(1);
  EXPECT_EQ(world.Find("TitleThing"), nullptr);
  // The active scene was unloaded, so the role passes to the one that remains.
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "mainmenu");
}

TEST_F(SceneTest, AMissingOrBrokenSceneLeavesTheCurrentOneAlone) {
  world.Scenes().LoadScene("title");
  EXPECT_FALSE(world.Scenes().LoadScene("nowhere"));
  // Counted before the asynchronous attempt, so the single entry belongs to the synchronous call.
  EXPECT_EQ(CountLogs("Scene 'nowhere' couldn't be loaded", LogLevel::Error), 1);
  EXPECT_EQ(world.Scenes().LoadSceneAsync("nowhere"), nullptr);
  // The array is never closed: the scene is found but can't be parsed. The old scene must
  // therefore stay until the new text has been read successfully.
  assets["scenes/broken.json"] = "[1, 2";
  world.Scenes().LoadScene("broken");
  EXPECT_EQ(CountLogs("is not valid JSON", LogLevel::Error), 1);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "title");
  EXPECT_NE(world.Find("TitleThing"), nullptr);
}

}  // namespace
}  // namespace corvel::test
