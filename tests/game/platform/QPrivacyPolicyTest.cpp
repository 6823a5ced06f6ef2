/*
 * Runs the consent scene against a recording bridge and in-memory preferences. Showing the policy
 * and exiting only send a command to the host, while accepting stores the answer and moves on to
 * the title scene. A stored "Agreed" makes the same move without a press.
 */
#include "game/platform/QPrivacyPolicy.h"

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

using Sent = std::pair<std::string, std::string>;

class QPrivacyPolicyTest : public test::PlatformFixture {
protected:
  QPrivacyPolicyTest() {
    // The store must be in place before a scene loads, because the policy decides from it whether
    // to ask.
    world.SetPreferences(prefs.get());
    assets["scenes/consent.json"] = R"({"objects": [
      {"name": "View"},
      {"name": "Policy", "components": [{"type": "QPrivacyPolicy", "view": "View"}]}]})";
    assets["scenes/title.json"] = R"({"objects": [{"name": "LoadingBar"}]})";
  }
  // May return null once a stored agreement has moved the world on, so only the first test uses
  // the result.
  QPrivacyPolicy* OpenConsent() {
    EXPECT_TRUE(world.Scenes().LoadScene("consent"));
    Frames(1);
    return world.FindObjectOfType<QPrivacyPolicy>();
  }

  std::unique_ptr<PreferenceStore> prefs = PreferenceStore::InMemory();
};

TEST_F(QPrivacyPolicyTest, TheViewWaitsForTheFirstAnswerAndAcceptingIsRemembered) {
  QPrivacyPolicy* policy = OpenConsent();
  ASSERT_NE(policy, nullptr);
  ASSERT_NE(world.Find("View"), nullptr);
  EXPECT_TRUE(world.Find("View")->ActiveSelf());
  // Ten idle frames show that the scene does not move on by itself.
  Frames(10);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "consent");

  policy->showPP();
  EXPECT_EQ(LastSent(), Sent("YinSiZhengCe", ""));
  policy->onExit();
  EXPECT_EQ(LastSent(), Sent("ADShowQuit", ""));
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "consent");

  policy->onEnter();
  Frames(1);
  EXPECT_EQ(prefs->GetString("Agree to the privacy policy"), "Agreed");
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "title");
}

TEST_F(QPrivacyPolicyTest, APlayerWhoAgreedIsNotAskedAgain) {
  prefs->SetString("Agree to the privacy policy", "Agreed");
  OpenConsent();
  Frames(1);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "title");

  // Any other stored text asks again.
  prefs->SetString("Agree to the privacy policy", "agreed");
  OpenConsent();
  Frames(2);
  EXPECT_EQ(world.Scenes().ActiveSceneName(), "consent");
}

}  // namespace
}  // namespace corvel
