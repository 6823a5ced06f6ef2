/*
 * Runs the shipped consent scene in a test world and drives it as a player would, with scripted
 * pointer clicks, while the fixture's bridge records what goes to the host and feeds answers back.
 * The asset reader supplies the real scene files plus an in-memory title scene, and an in-memory
 * preference store carries the consent from one scene load to the next within a test. The tests
 * open the scene, click at fixed screen points where needed, then check the view objects, the
 * preferences, the active scene or the last host message.
 */
#include "game/platform/ConsentView.h"

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Screen.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIText.h"
#include "game/locale/LanguageManager.h"
#include "game/platform/HostUi.h"
#include "game/platform/QPPDetails.h"
#include "game/platform/QPrivacyPolicy.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

using Sent = std::pair<std::string, std::string>;

// The shipped consent scene, a stand-in title scene, and a pointer; the canvas keeps one unit per
// pixel on this 1024 × 576 screen, its cards centred on (512, 288).
class ConsentViewTest : public test::PlatformFixture {
protected:
  ConsentViewTest() {
    // The store is a member with its own initializer, so it already exists here; the world gets a
    // plain pointer and the fixture keeps ownership.
    world.SetPreferences(prefs.get());
    world.Service<Screen>() = {1024, 576};
    // The canvas pass lays the texts out, so the scroll view learns how tall the text is.
    dynamic_cast<NullRenderBackend&>(RenderSystem::Of(world).Backend()).record = true;
    script = &InputSystem::Of(world).AddSource(std::make_unique<ScriptedInputSource>());
    assets["scenes/title.json"] = R"({"objects": [{"name": "Title"}]})";
    world.SetAssetReader([this](std::string_view path) -> std::optional<std::string> {
      if (auto it = assets.find(std::string(path)); it != assets.end()) return it->second;
      if (path.find("..") != std::string_view::npos) return std::nullopt;
      std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + std::string(path), std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    });
  }

  // Loads the scene and runs two frames before looking for the view. The result is null once the
  // scene has moved on, so callers assert on it before use.
  ConsentView* Open() {
    EXPECT_TRUE(world.Scenes().LoadScene("consent"));
    Frames(2);
    return world.FindObjectOfType<ConsentView>();
  }
  void Click(Vector2 at) {
    // Input is scheduled by frame number, starting with the next frame. At frame 10 the pointer
    // moves on 11, presses on 12 and releases on 13, and the three frames run below play exactly
    // those steps.
    const int f = world.Time().FrameCount() + 1;
    script->MovePointerTo(f, at).PressKey(f + 1, MouseButtonKey(0)).ReleaseKey(f + 2, MouseButtonKey(0));
    Frames(3);
  }

  std::unique_ptr<PreferenceStore> prefs = PreferenceStore::InMemory();
  ScriptedInputSource* script = nullptr;
};

// Each point is the screen centre plus the button's offset on its card, so kEnter is (662, 113). A
// moved button in the scene file needs the same change here.
constexpr Vector2 kEnter{512 + 150, 288 - 175};
constexpr Vector2 kExit{512 - 150, 288 - 175};
constexpr Vector2 kRead{512, 288 - 95};
constexpr Vector2 kBack{512, 288 - 190};

TEST_F(ConsentViewTest, TheFirstRunAsksAcceptingIsStoredAndMovesOnAndTheNextRunSkipsIt) {
  ConsentView* consent = Open();
  ASSERT_NE(consent, nullptr);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "consent");
  ASSERT_TRUE(consent->policy && consent->policy->view);
  EXPECT_TRUE(consent->policy->view->ActiveSelf());
  EXPECT_FALSE(consent->details->View->ActiveSelf());

  Click(kExit);
  // Exit passes the question to the host and leaves the scene open with nothing stored, so the
  // same view can still be accepted afterwards.
  EXPECT_EQ(LastSent(), Sent("ADShowQuit", ""));
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "consent");
  EXPECT_EQ(prefs->GetString(QPrivacyPolicy::kConsentKey), "");

  Click(kEnter);
  // The click has used its three frames by now; one more lets the requested scene change take
  // effect before the active scene is checked.
  Frames(1);
  EXPECT_EQ(prefs->GetString("Agree to the privacy policy"), "Agreed");
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "title");

  // Started again: straight on to the title.
  ASSERT_TRUE(world.Scenes().LoadScene("consent"));
  Frames(2);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "title");
}

TEST_F(ConsentViewTest, ThePolicyViewShowsTheHostsTextFromTheTopEachTime) {
  ConsentView* consent = Open();
  ASSERT_NE(consent, nullptr);
  std::string text;
  // Eighty lines make the content far taller than the 576 unit screen, so the scroll position has
  // a real range to move through.
  for (int i = 1; i <= 80; ++i) text += "Paragraph " + std::to_string(i) + " of the policy.\n";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Click(kRead);
    EXPECT_EQ(LastSent(), Sent("YinSiZhengCeVal", ""));
    // The second round answers "-1", so the text expected below is the one kept from the first
    // round. Both rounds use the same view, which is what makes that possible.
    Answer("callYSVal", round == 0 ? text : "-1");
    Frames(2);
    ASSERT_TRUE(consent->details->View->ActiveSelf());
    EXPECT_EQ(consent->policyText->text, text) << "a \"-1\" answer keeps the text";
    EXPECT_FLOAT_EQ(consent->scroll->VerticalNormalizedPosition(), 1);
    EXPECT_GT(consent->scroll->content->Height(), 1000) << "the content is as tall as the text";
    // Read down to the end, then back to the summary.
    consent->scroll->SetVerticalNormalizedPosition(0);
    Frames(1);
    EXPECT_LT(consent->scroll->VerticalNormalizedPosition(), 0.01f);
    Click(kBack);
    EXPECT_FALSE(consent->details->View->ActiveSelf());
    EXPECT_TRUE(consent->policy->view->ActiveSelf());
  }
}

TEST_F(ConsentViewTest, TheScreensSpeakTheCurrentLanguage) {
  struct Case {
    Language language;
    const char* enter;
    const char* exit;
    const char* back;
  };
  for (const Case& c : {Case{Language::Chinese, "同意并进入", "退出", "返回"},
                        Case{Language::English, "Agree and enter", "Exit", "Back"}}) {
    SCOPED_TRACE(LanguageName(c.language));
    // The override is set before the scene loads, so the labels are checked on a view that opened
    // in that language. No consent is stored in this test, so the second load stays on the consent
    // scene too.
    LanguageManager::SetLanguageOverride(world, c.language);
    ConsentView* consent = Open();
    ASSERT_NE(consent, nullptr);
    EXPECT_EQ(HostUi::LabelOf(*consent->enterButton)->text, c.enter);
    EXPECT_EQ(HostUi::LabelOf(*consent->exitButton)->text, c.exit);
    EXPECT_EQ(HostUi::LabelOf(*consent->backButton)->text, c.back);
    EXPECT_EQ(consent->summary->text, ConsentView::SummaryText(c.language == Language::Chinese));
  }
}

}  // namespace
}  // namespace corvel
