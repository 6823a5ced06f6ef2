/*
 * Checks the cards that DesktopHostView draws for the desktop host, clicking them with a scripted
 * pointer on a real canvas. Requests go in through AdShow and ClientIdeSystem, the host changes
 * its state, the view mirrors that state in the next frame, and a click on a card acts on the host
 * again. A full-screen game button below the cards counts whatever the cards let through, so most
 * checks pair the card's effect with that counter. Video answers are collected in order in the
 * results list.
 */
#include "game/platform/DesktopHostView.h"

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/HostBridgeSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UiEventSystem.h"
#include "game/GameComponents.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeMessage.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/platform/DesktopHost.h"
#include "game/platform/HostUi.h"
#include "tests/engine/ui/CanvasFixture.h"

namespace corvel {
namespace {

// The desktop host with the shipped files, its view, and a game button that covers the whole
// screen under the cards: whatever reaches it went past the cards.
class DesktopHostViewTest : public test::CanvasFixture {
protected:
  DesktopHostViewTest() {
    // The shipped scenes and the game's own component types need to be known to the registry
    // before a scene that uses them can load.
    RegisterGameComponents(world.Registry());
    // The shipped files, and scenes of the test's own.
    world.SetAssetReader([this](std::string_view path) -> std::optional<std::string> {
      // The test's own scenes come first, then the shipped files. The host reads through the same
      // reader, so the view and the host see the same assets.
      if (auto it = assets.find(std::string(path)); it != assets.end()) return it->second;
      if (path.find("..") != std::string_view::npos) return std::nullopt;
      std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + std::string(path), std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    });
    auto made = std::make_unique<DesktopHost>(
        [this](std::string_view path) { return world.ReadAsset(path); }, [this] { ++quits; },
        [](const std::string&) {});
    // Ownership goes to the bridge system on the next line, so the pointer for the tests is kept
    // here first.
    host = made.get();
    HostBridgeSystem::Of(world).Install(std::move(made));
    ClientIdeMessage::Create(world);
    view = DesktopHostView::Create(world);

    Canvas* game = MakeCanvas("Game");
    // Anchors from (0, 0) to (1, 1) with no extra size stretch the button over the whole canvas.
    // It leaves no gap where a click could miss both the card and the game.
    RectTransform* fill = MakeRect("GameButton", *game, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->gameObject().AddComponent<UIImage>();
    fill->gameObject().AddComponent<Button>()->onClick.Subscribe([this] { ++gameClicks; });
  }

  // Scripted input is given by absolute frame number, and the first frame that can still receive
  // it is the one after the current.
  int Next() const { return world.Time().FrameCount() + 1; }
  // A left click at a screen point (pixels from the bottom left); the card canvas keeps one unit
  // per pixel on this 1024 × 576 screen, centred on (512, 288).
  void Click(Vector2 at) {
    const int f = Next();
    // Move, press and release take a frame each, so the pointer already rests on its target when
    // the button goes down. The three frames run below use up the whole script.
    script->MovePointerTo(f, at).PressKey(f + 1, MouseButtonKey(0)).ReleaseKey(f + 2, MouseButtonKey(0));
    Frames(3);
  }
  void RequestVideo(const std::string& placement) {
    // The callback writes into the fixture, so the answer may arrive in any later frame of the
    // test.
    ClientIdeSystem::Control(ClientIde::Video, placement,
                             ClientIdeSystem::ResultCallback([this](bool ok) { results.push_back(ok); }));
  }

  DesktopHost* host = nullptr;
  DesktopHostView* view = nullptr;
  int quits = 0;
  int gameClicks = 0;
  std::vector<bool> results;
};

// Offsets are from the screen centre, so kSkip is (512, 182) and kHouseClose is (768, 424). They
// follow the layout the view builds, and kBesideTheCard lies near the upper left corner, away from
// the cards.
constexpr Vector2 kSkip{512, 288 - 106};
constexpr Vector2 kQuitYes{512 - 120, 288 - 90};
constexpr Vector2 kQuitNo{512 + 120, 288 - 90};
constexpr Vector2 kHouseClose{512 + 256, 288 + 136};
constexpr Vector2 kBesideTheCard{60, 540};

TEST_F(DesktopHostViewTest, NoCanvasUntilTheFirstCardAndItOutlivesSceneLoads) {
  Frames(3);
  // The view exists from the start but has no canvas until something has to be shown. The click
  // that follows confirms that nothing invisible covers the game.
  EXPECT_EQ(view->CanvasObject(), nullptr);
  Click(kBesideTheCard);
  EXPECT_EQ(gameClicks, 1) << "with no card up the game gets its clicks";

  AdShow::AdAlert("你好", "Hello");
  Frames(1);
  ASSERT_NE(view->CanvasObject(), nullptr);
  assets["scenes/next.json"] = R"({"objects": [{"name": "Other"}]})";
  // Loading another scene removes the old scene's objects; the card canvas has to remain, along
  // with the references the view holds into it.
  ASSERT_TRUE(world.Scenes().LoadScene("next"));
  Frames(2);
  EXPECT_TRUE(view->CanvasObject() != nullptr && view->toastTexts[0]);
}

TEST_F(DesktopHostViewTest, TheVideoCardCountsDownOnRealTimeInAPausedGameAndCompletesOnce) {
  LanguageManager::SetLanguageOverride(world, Language::English);
  // A time scale of zero stops game time, so a countdown that moves below must be running on real
  // time.
  world.Time().SetTimeScale(0);
  RequestVideo("unLock");
  Frames(1, 0.1f);
  ASSERT_TRUE(view->videoCard && view->videoCard->ActiveSelf());
  EXPECT_TRUE(view->blocker->ActiveSelf());
  EXPECT_EQ(view->videoTitle->text, "Rewarded video");
  // One frame of 0.1 s leaves 2.9 s, shown as 3: the seconds are rounded up, and 1.9 s is shown as
  // 2 further down.
  EXPECT_EQ(view->videoCountdown->text, "Reward in 3 s");
  Frames(10, 0.1f);  // 1.9 s left
  EXPECT_EQ(view->videoCountdown->text, "Reward in 2 s");
  EXPECT_TRUE(results.empty());

  Click(kBesideTheCard);
  EXPECT_EQ(gameClicks, 0) << "the dim layer takes clicks beside the card";
  // Another 2.5 s is more than the 1.9 s that was left, so the video ends here however much time
  // the click's frames took.
  Frames(25, 0.1f);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(view->videoCard->ActiveSelf());
  EXPECT_FALSE(view->blocker->ActiveSelf());
  // Three more seconds, a full video length, would bring out a second answer if the finished video
  // were still counting.
  Frames(30, 0.1f);
  EXPECT_EQ(results, std::vector<bool>{true}) << "the answer reaches the waiting callback once";
}

TEST_F(DesktopHostViewTest, SkippingTheVideoFailsItAndTheClickStaysOnTheCard) {
  RequestVideo("Coins");
  Frames(1);
  Click(kSkip);
  Frames(1);
  EXPECT_EQ(results, std::vector<bool>{false});
  // The skip button and the game button lie under the same point, so zero here shows that the card
  // took the click.
  EXPECT_EQ(gameClicks, 0);
  EXPECT_FALSE(view->videoCard->ActiveSelf());
  // A skipped video also leaves one log line with the reason, besides the false result.
  EXPECT_EQ(CountLogs("err：skipped"), 1);
}

TEST_F(DesktopHostViewTest, TheQuitQuestionQuitsOnlyOnYes) {
  struct Case {
    const char* label;
    Vector2 click;
    int quits;
    bool stillAsked;
  };
  // A click beside the card is neither answer: the question stays up and the dim layer keeps the
  // click from the game. No closes it, and yes closes it and quits once.
  for (const Case& c : {Case{"beside the card", kBesideTheCard, 0, true}, Case{"no", kQuitNo, 0, false},
                        Case{"yes", kQuitYes, 1, false}}) {
    SCOPED_TRACE(c.label);
    quits = 0;
    AdShow::AdQuit();
    Frames(1);
    ASSERT_TRUE(view->quitCard->ActiveSelf());
    Click(c.click);
    EXPECT_EQ(quits, c.quits);
    EXPECT_EQ(host->QuitAsked(), c.stillAsked);
    EXPECT_EQ(view->quitCard->ActiveSelf(), c.stillAsked);
    EXPECT_EQ(gameClicks, 0);
    // The first case ends with the question still open. Cancelling it here lets the next case
    // start from a closed card.
    host->CancelQuit();
    Frames(1);
  }
}

TEST_F(DesktopHostViewTest, CardsSpeakTheCurrentLanguage) {
  struct Case {
    Language language;
    const char* title;
    const char* countdown;
    const char* quit;
    const char* yes;
  };
  for (const Case& c : {Case{Language::Chinese, "激励视频", "3 秒后获得奖励", "确定要退出游戏吗？", "退出"},
                        Case{Language::English, "Rewarded video", "Reward in 3 s", "Quit the game?", "Quit"}}) {
    SCOPED_TRACE(LanguageName(c.language));
    LanguageManager::SetLanguageOverride(world, c.language);
    // The video and the quit question are raised together, so one frame fills in both cards and
    // their texts can be compared in one pass.
    RequestVideo("sign");
    AdShow::AdQuit();
    Frames(1);
    EXPECT_EQ(view->videoTitle->text, c.title);
    EXPECT_EQ(view->videoCountdown->text, c.countdown);
    EXPECT_EQ(view->quitText->text, c.quit);
    EXPECT_EQ(HostUi::LabelOf(*view->quitYes)->text, c.yes);
    // Both are closed before the language changes, so the second case reads cards that were opened
    // anew.
    host->CancelQuit();
    host->CloseVideo();
    Frames(1);
  }
}

TEST_F(DesktopHostViewTest, AToastSitsAtTheBottomLetsClicksThroughFadesAndGoes) {
  AdShow::AdAlert("你好", "Hello");
  Frames(1);
  ASSERT_TRUE(view->toastGroups[0]->gameObject().ActiveSelf());
  EXPECT_EQ(view->toastTexts[0]->text, "Hello");
  // A toast does not raise the dim layer that the cards use, which is why the click on it below
  // still reaches the game.
  EXPECT_FALSE(view->blocker->ActiveSelf());
  EXPECT_FLOAT_EQ(view->toastGroups[0]->alpha, 1);
  Click({512, 70});  // on the toast
  EXPECT_EQ(gameClicks, 1);

  const float life = host->GetSettings().toastSeconds;
  // Stops roughly 0.3 s or less before the end of the toast's life, late enough for the fade to
  // have begun but with the toast still active. The five frames after that add 0.5 s and take it
  // past its end.
  Frames(static_cast<int>((life - 0.3f) / 0.1f), 0.1f);
  ASSERT_TRUE(view->toastGroups[0]->gameObject().ActiveSelf());
  EXPECT_GT(view->toastGroups[0]->alpha, 0);
  EXPECT_LT(view->toastGroups[0]->alpha, 1) << "fading near the end";
  Frames(5, 0.1f);
  EXPECT_FALSE(view->toastGroups[0]->gameObject().ActiveSelf());
}

TEST_F(DesktopHostViewTest, TheHouseAdvertShowsItsPictureAndClosesOnItsButton) {
  AdShow::AdPause();
  Frames(1);
  ASSERT_TRUE(host->House().open);
  ASSERT_TRUE(view->houseCard->ActiveSelf());
  EXPECT_EQ(view->houseTitle->text, host->House().title);
  EXPECT_EQ(view->houseText->text, host->House().text);
  EXPECT_FALSE(host->House().image.empty()) << "the shipped adverts have pictures";
  EXPECT_EQ(view->houseImage->sprite, host->House().image);
  // The sprite name alone would match even if the picture were missing; a native width above zero
  // shows that it was really found.
  EXPECT_GT(view->houseImage->NativeSize().x, 0) << "the picture is in the assets";
  Click(kHouseClose);
  EXPECT_FALSE(host->House().open);
  EXPECT_FALSE(view->houseCard->ActiveSelf());
  EXPECT_EQ(gameClicks, 0);
}

TEST_F(DesktopHostViewTest, APolicyWithNoPageIsALargerCardWithTheTextInAScrollView) {
  // The shipped settings name no policy page, so the host shows the text as a house card without a
  // picture. That missing picture is what distinguishes it from an advert here.
  AdShow::AdYscl();
  Frames(2);
  ASSERT_TRUE(host->House().open);
  ASSERT_TRUE(host->House().image.empty());
  EXPECT_TRUE(view->housePage->ActiveSelf());
  EXPECT_FALSE(view->houseText->gameObject().ActiveSelf());
  EXPECT_FALSE(view->houseImage->gameObject().ActiveSelf());
  // The expected text is read from the same asset the host uses, so edits to the policy file need
  // no change in this test.
  EXPECT_EQ(view->housePageText->text, *world.ReadAsset(DesktopHost::kPrivacyFile));
  EXPECT_FLOAT_EQ(view->housePageScroll->VerticalNormalizedPosition(), 1);
  // The larger card has its close button further out, at (868, 494), so kHouseClose would miss it.
  Click({512 + 380 - 24, 288 + 230 - 24});  // the larger card's close button
  EXPECT_FALSE(host->House().open);

  // The next advert with a picture is the small card again.
  AdShow::AdPause();
  Frames(1);
  EXPECT_FALSE(view->housePage->ActiveSelf());
  EXPECT_TRUE(view->houseImage->gameObject().ActiveSelf());
  Click(kHouseClose);
  EXPECT_FALSE(host->House().open);
}

}  // namespace
}  // namespace corvel
