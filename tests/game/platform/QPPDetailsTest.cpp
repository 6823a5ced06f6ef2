/*
 * Checks that showing the page asks the host for its text, keeps the view hidden until the answer
 * arrives, and then scrolls to the top. One page object goes through all the steps, so the text
 * one step leaves is the text the next begins with.
 */
#include "game/platform/QPPDetails.h"

#include "engine/core/GameObject.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

using Sent = std::pair<std::string, std::string>;

class QPPDetailsTest : public test::PlatformFixture {};

TEST_F(QPPDetailsTest, TheHostsTextFillsTheViewUnlessItHasNone) {
  GameObject* view = world.CreateGameObject("View");
  view->SetActive(false);
  auto* details = world.CreateGameObject("Details")->AddComponent<QPPDetails>();
  details->View = view;
  details->contetText = "shipped text";
  std::vector<std::string> shown;
  details->onText = [&](const std::string& t) { shown.push_back(t); };

  struct Step {
    const char* answer;
    const char* text;  // what the view holds afterwards
  };
  // The last "-1" must keep "Policy v2": no text from the host means the current text stays, not a
  // return to the shipped one.
  for (const Step& step : {Step{"-1", "shipped text"}, Step{"Policy v2", "Policy v2"}, Step{"-1", "Policy v2"}}) {
    SCOPED_TRACE(step.answer);
    details->hide();
    details->scrollPosition = 0.3f;
    details->show();
    EXPECT_EQ(LastSent(), Sent("YinSiZhengCeVal", ""));
    EXPECT_FALSE(view->ActiveSelf()) << "the view waits for the text";
    Answer("callYSVal", step.answer);
    EXPECT_EQ(details->contetText, step.text);
    EXPECT_TRUE(view->ActiveSelf());
    EXPECT_FLOAT_EQ(details->scrollPosition, 1);
  }
  EXPECT_EQ(shown, std::vector<std::string>{"Policy v2"});
}

}  // namespace
}  // namespace corvel
