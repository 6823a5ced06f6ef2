/*
 * Runs the advert view components in a test world and plays the host's answers to them. A
 * component is added and given a frame, after which its request is expected on the bridge; a
 * channel answer then switches the objects on or off. The tests judge by active state, shown text
 * and the last command sent.
 */
#include "game/platform/AdShowIcon.h"
#include "game/platform/AdShowNotBtnView.h"
#include "game/platform/AdShowView.h"

#include "engine/ui/UIText.h"
#include "game/locale/LanguageManager.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

using Sent = std::pair<std::string, std::string>;

class AdShowViewsTest : public test::PlatformFixture {};

TEST_F(AdShowViewsTest, TheChannelShowsOrHidesTheHostButtonsAndTheSupportAddress) {
  // Each row is one channel answer and the visibility it must produce. The second row carries no
  // address, so the text is compared only where the mail entry is shown.
  const struct {
    const char* channel;
    bool policy, more, logout, mail;
  } cases[] = {
      {R"({"ysclBtn":true,"moreGames":false,"showLogout":true,"showMail":true,"mail":"help@corvel.example"})", true,
       false, true, true},
      {R"({"ysclBtn":false,"moreGames":true,"showLogout":false,"showMail":false})", false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    GameObject* root = world.CreateGameObject("Menu");
    auto* view = root->AddComponent<AdShowView>();
    auto child = [&](const char* name) {
      GameObject* go = world.CreateGameObject(name);
      go->transform().SetParent(&root->transform());
      return go;
    };
    view->policyButton = child("Policy");
    view->moreButton = child("More");
    view->resButton = child("Logout");
    view->emailText = child("Email")->AddComponent<UIText>();
    // The buttons and the text are assigned before this frame, so they are in place when the
    // answer is applied to them.
    Frames(1);
    EXPECT_EQ(LastSent(), Sent("onChannelInfo", ""));
    Answer("callChannel", c.channel);
    EXPECT_EQ(view->policyButton->ActiveSelf(), c.policy);
    EXPECT_EQ(view->moreButton->ActiveSelf(), c.more);
    EXPECT_EQ(view->resButton->ActiveSelf(), c.logout);
    EXPECT_EQ(view->emailText->gameObject().ActiveSelf(), c.mail);
    if (c.mail) EXPECT_EQ(view->emailText->text, "Email:help@corvel.example");
    // Called directly rather than through the button, so the command is also checked in the first
    // row, where the button is hidden.
    view->OnClickMoreButton();
    EXPECT_EQ(LastSent(), Sent("ADShowMoreExciting", ""));
    // Destroys this menu and runs a frame, so the next row starts with a new view of its own.
    world.Destroy(root);
    Frames(1);
  }
}

TEST_F(AdShowViewsTest, OneAnswerHidesEveryAdvertIconAndTheIconViewAsksForItsAdvert) {
  GameObject* a = world.CreateGameObject("IconA");
  a->AddComponent<AdShowIcon>();
  GameObject* b = world.CreateGameObject("IconB");
  b->AddComponent<AdShowIcon>();
  Frames(1);
  // Each icon asked; the first answer serves the first and hides both.
  Answer("callChannel", R"({"showAdIcon":false})");
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_FALSE(b->ActiveSelf());
  // The second icon's request is still waiting although its object is now inactive. This answer
  // serves it and brings both icons back, so a hidden icon must not lose its place in the queue.
  Answer("callChannel", R"({"showAdIcon":true})");
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_TRUE(b->ActiveSelf());

  world.CreateGameObject("IconView")->AddComponent<AdShowNotBtnView>();
  Frames(1);
  EXPECT_EQ(LastSent(), Sent("showIconNavtive", "0_100"));
}

}  // namespace
}  // namespace corvel
