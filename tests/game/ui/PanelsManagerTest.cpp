// The page switcher: pages by name with a one-step history, the name side effects, and closing
// that waits for a page's closing animation when it has one.

#include "ScreensFixture.h"

#include "engine/anim/Animator.h"
#include "game/ui/PanelsManager.h"

namespace corvel::test {
namespace {

// Builds a manager with three plain pages and one animated page, all closed, so every test starts
// without a current page.
class PanelsManagerTest : public ScreensFixture {
protected:
  PanelsManagerTest() {
    GameObject* root = world.CreateGameObject("Pages");
    pages = root->AddComponent<PanelsManager>();
    for (const char* name : {"Home", "Lobby", "InGameMenu"}) Add(name, false);
    Add("Animated", true);
  }

  // Makes a page under the manager and lists it in Pages, where the lookup by name finds it. The
  // object is switched off before its components are added, so a page does not begin its life
  // open.
  PanelInstance* Add(const std::string& name, bool animated) {
    GameObject* go = world.CreateGameObject(name, &pages->transform());
    go->SetActive(false);
    if (animated) {
      // The controller has the open parameter but no states or clips, so no animation can end by
      // itself. A test has to report the end by calling Closed().
      AnimatorController controller;
      AnimatorParameter open;
      open.name = PanelInstance::kOpenParameter;
      open.type = AnimatorParameterType::Bool;
      controller.parameters.push_back(open);
      go->AddComponent<Animator>()->SetController(controller);
    }
    auto* page = go->AddComponent<PanelInstance>();
    pages->Pages.emplace_back(page);
    return page;
  }
  // Dereferences the lookup directly, so the name must be one of the pages added above. Unknown
  // names go to the manager itself.
  PanelInstance& Page(const std::string& name) { return *pages->Find(name); }
  bool Active(const std::string& name) { return Page(name).gameObject().ActiveSelf(); }

  PanelsManager* pages = nullptr;
};

TEST_F(PanelsManagerTest, OpeningByNameShowsOnePageAndRemembersTheOneBefore) {
  pages->OpenPanelByName("Home");
  pages->OpenPanelByName("Lobby");
  EXPECT_FALSE(Active("Home"));
  EXPECT_TRUE(Active("Lobby"));
  EXPECT_EQ(pages->currentPanel.Get(), &Page("Lobby"));
  EXPECT_EQ(Page("Lobby").PanelBefore.Get(), &Page("Home"));

  pages->OpenPreviousPanel();
  EXPECT_TRUE(Active("Home"));
  EXPECT_FALSE(Active("Lobby"));
  EXPECT_EQ(pages->currentPanel.Get(), &Page("Home"));

  // Without saving: the history stays as it was.
  pages->OpenPanelByNameNoPreviousSave("Lobby");
  EXPECT_EQ(Page("Lobby").PanelBefore.Get(), &Page("Home"));
  pages->OpenPanelByNameNoPreviousSave("Home");
  // Home was opened first and had no page before it. Neither going back to it nor opening it
  // without saving may record Lobby there.
  EXPECT_EQ(Page("Home").PanelBefore.Get(), nullptr);
}

TEST_F(PanelsManagerTest, AChosenPreviousPageWinsOverTheHistoryOnce) {
  pages->OpenPanelByName("Home");
  pages->OpenPanelByName("Lobby");
  // The history alone would lead back to Home. The chosen page takes its place and is cleared once
  // used, so it cannot steer a later step back.
  pages->SetPreviousPanel(&Page("Animated"));
  pages->OpenPreviousPanel();
  EXPECT_TRUE(Active("Animated"));
  EXPECT_EQ(pages->currentPanel.Get(), &Page("Animated"));
  EXPECT_EQ(pages->setPreviousPanel.Get(), nullptr);
}

TEST_F(PanelsManagerTest, TogglingTwiceOpensThenCloses) {
  EXPECT_TRUE(pages->TogglePanelByName("Lobby"));
  EXPECT_TRUE(Active("Lobby"));
  EXPECT_TRUE(pages->IsPanelOpened("Lobby"));
  // The result tells whether the page is open after the call, so the closing toggle returns false.
  // An unknown name gives false as well.
  EXPECT_FALSE(pages->TogglePanelByName("Lobby"));
  EXPECT_FALSE(Active("Lobby"));
  EXPECT_EQ(pages->currentPanel.Get(), nullptr);
}

TEST_F(PanelsManagerTest, AnUnknownNameChangesNothing) {
  pages->OpenPanelByName("Home");
  pages->OpenPanelByName("Nowhere");
  pages->OpenPanelByNameNoPreviousSave("Nowhere");
  pages->ClosePanelByName("Nowhere");
  EXPECT_FALSE(pages->TogglePanelByName("Nowhere"));
  EXPECT_FALSE(pages->IsPanelOpened("Nowhere"));
  EXPECT_TRUE(Active("Home"));
  EXPECT_EQ(pages->currentPanel.Get(), &Page("Home"));
}

TEST_F(PanelsManagerTest, TheInGameMenuPausesTheGame) {
  pages->OpenPanelByName("InGameMenu");
  EXPECT_FLOAT_EQ(world.Time().TimeScale(), 0.0f);
  // Set back to 1 so that a second pause would show up in the check below.
  world.Time().SetTimeScale(1);
  pages->OpenPanelByNameNoPreviousSave("InGameMenu");
  EXPECT_FLOAT_EQ(world.Time().TimeScale(), 1.0f) << "only opening by name with history has side effects";
}

TEST_F(PanelsManagerTest, APageWithoutAnAnimatorClosesAtOnceOneWithAnAnimatorWaitsForItsEnd) {
  pages->OpenPanelByName("Home");
  pages->ClosePanelByName("Home");
  EXPECT_FALSE(Active("Home"));

  pages->OpenPanelByName("Animated");
  Frames(1);
  Animator* animator = Page("Animated").GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->GetBool(PanelInstance::kOpenParameter));
  // Opening another page closes the current one. The parameter drops at once, but the object stays
  // active until its closing animation is reported finished.
  pages->OpenPanelByName("Lobby");
  EXPECT_FALSE(animator->GetBool(PanelInstance::kOpenParameter));
  Frames(5);
  EXPECT_TRUE(Active("Animated")) << "its closing animation is still playing";
  Page("Animated").Closed();
  Frames(1);
  EXPECT_FALSE(Active("Animated"));

  // Put back, with its controller, when the page opens again.
  pages->OpenPanelByName("Animated");
  Frames(1);
  // Looked up again instead of reusing the first pointer, because the animator may be a new
  // component after the page has closed.
  Animator* again = Page("Animated").GetComponent<Animator>();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->HasParameter(PanelInstance::kOpenParameter));
  EXPECT_TRUE(again->GetBool(PanelInstance::kOpenParameter));
}

TEST_F(PanelsManagerTest, APageOpenedAgainWhileClosingStaysOpen) {
  pages->OpenPanelByName("Animated");
  Frames(1);
  pages->ClosePanelByName("Animated");
  Frames(1);
  // Reopening has to cancel the pending close. Otherwise the late report below would hide a page
  // that is open again.
  pages->OpenPanelByName("Animated");
  Page("Animated").Closed();  // the old closing animation's late report
  Frames(3);
  EXPECT_TRUE(Active("Animated"));
}

TEST_F(PanelsManagerTest, HomeGoesBackToThePageBeforeTheCurrentOne) {
  pages->OpenPanelByName("Home");
  pages->OpenPanelByName("Lobby");
  pages->OpenhOME();
  EXPECT_TRUE(Active("Home"));
  EXPECT_FALSE(Active("Lobby"));
  EXPECT_EQ(pages->currentPanel.Get(), &Page("Home"));
}

}  // namespace
}  // namespace corvel::test
