// The internet room list page from its shipped templates: rows laid out top down from the
// session's list, the wait for a list with a room (real time, so a paused game still lists), the
// status line, refreshing, and a row's click joining its room through the menu.
//
// The session's match-maker client talks to a UDP socket that never answers; the tests hand the
// session its answers the way the client's callback would.

#include "ScreensFixture.h"
#include "support/SilentPort.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIText.h"
#include "game/core/Corvel.h"
#include "game/match/GameNetwork.h"
#include "game/ui/GUIGameRoom.h"
#include "game/ui/GUIGameRoomLoader.h"
#include "game/ui/MainMenuManager.h"
#include "game/ui/Popup.h"

namespace corvel::test {
namespace {

using Rooms = std::vector<net::MatchInfoSnapshot>;

class GameRoomListTest : public ScreensFixture {
protected:
  GameRoomListTest() {
    GameObject* netObject = world.CreateGameObject("Session");
    netObject->SetActive(false);
    session = netObject->AddComponent<GameNetwork>();
    session->matchMakerAddress = "127.0.0.1";
    session->matchMakerPort = silent.Port();
    netObject->SetActive(true);
    Corvel::Get().gameNetwork = session;

    GameObject* canvas = world.Instantiate(*world.LoadTemplate("ui/Canvas.json"));
    world.Instantiate(*world.LoadTemplate("ui/Popup.json"));
    GameObject* menuObject = world.CreateGameObject("Menu", &canvas->transform());
    menuObject->AddComponent<RectTransform>();
    menuObject->SetActive(false);
    menu = menuObject->AddComponent<MainMenuManager>();
    GameObject* home = world.CreateGameObject("Home", &menuObject->transform());
    home->SetActive(false);
    menu->Pages.emplace_back(home->AddComponent<PanelInstance>());
    GameObject* page = world.Instantiate(*world.LoadTemplate("ui/RoomList.json"), &menuObject->transform());
    menu->Pages.emplace_back(page->GetComponent<PanelInstance>());
    loader = page->GetComponentInChildren<GUIGameRoomLoader>(true);
    menuObject->SetActive(true);
    menu->OpenPanelByName("Home");
    menu->OpenPanelByName("FindGame");
    Frames(1);
  }

  // What the match-maker client's callback does with an answer.
  void Answer(const Rooms& rooms, bool success = true, const std::string& failure = "") {
    session->MatchListResponse = rooms;
    ++session->matchListAnswers;
    session->matchListSucceeded = success;
    session->matchMakerFailure = failure;
  }
  GUIGameRoom* Row(int i) const { return loader->Canvas->transform().GetChild(i)->gameObject().GetComponent<GUIGameRoom>(); }
  std::string Status() const { return loader->StatusText->text; }

  SilentPort silent;
  GameNetwork* session = nullptr;
  MainMenuManager* menu = nullptr;
  GUIGameRoomLoader* loader = nullptr;
};

TEST_F(GameRoomListTest, EachRoomGetsARowTopDownAtTheContainersWidth) {
  ASSERT_NE(loader, nullptr);
  ASSERT_TRUE(loader->Canvas && loader->StatusText && loader->GameRoomPrefab);
  EXPECT_TRUE(loader->IsRefreshing) << "opening the page asks for the rooms";
  EXPECT_EQ(Status(), "Searching for games…");
  const Rooms rooms = {{"Friday", 1, 8, false, 11}, {"Den", 3, 4, true, 12}, {"", 0, 2, false, 13}};
  const char* texts[] = {"Friday Players 1/8", "Den Players 3/4 is Private", " Players 0/2"};
  Answer(rooms);
  Frames(1);

  EXPECT_FALSE(loader->IsRefreshing);
  ASSERT_EQ(loader->RowCount(), 3);
  const float height = loader->RowHeight();
  ASSERT_GT(height, 0);
  RectTransform& container = *loader->Canvas;
  const float viewWidth = container.ParentRect()->Width();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    GUIGameRoom* row = Row(i);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->RoomName->text, texts[i]);
    EXPECT_EQ(row->Match.networkId, rooms[i].networkId);
    const RectTransform& rt = *RectTransform::Of(row->gameObject());
    EXPECT_EQ(rt.anchoredPosition, Vector2(GUIGameRoomLoader::kRowX, -height * static_cast<float>(i)));
    EXPECT_FLOAT_EQ(rt.Width(), container.Width());
    // The row stays inside the view with a margin on both sides.
    const float left = rt.anchoredPosition.x;
    EXPECT_GT(left, 0);
    EXPECT_FLOAT_EQ(viewWidth - (left + rt.Width()), left);
  }
  EXPECT_FLOAT_EQ(container.Height(), height * 3);
  EXPECT_EQ(Status(), "");
}

// What the status line says while the list is awaited and once the wait is over, for each kind
// of answer. None of them has a room, so each waits the full ten seconds of real time, with the
// game paused too.
TEST_F(GameRoomListTest, WithoutARoomTheListWaitsTenRealSecondsThenDrawsNothing) {
  struct Case {
    const char* name;
    std::function<void()> answer;
    const char* waiting;
    const char* after;
  };
  const Case cases[] = {
      {"empty list", [&] { Answer({}); }, "No games found", "No games found"},
      {"failure", [&] { Answer({}, false, "match not found"); }, "Could not reach the match-maker: match not found",
       "Could not reach the match-maker: match not found"},
      {"silence", [] {}, "Searching for games…", "The match-maker did not answer"},
  };
  world.Time().SetTimeScale(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loader->RefreshBtn->Press();
    c.answer();
    RealSeconds(9.9f);
    EXPECT_TRUE(loader->IsRefreshing);
    EXPECT_EQ(Status(), c.waiting);
    RealSeconds(0.2f);
    EXPECT_FALSE(loader->IsRefreshing);
    EXPECT_EQ(loader->RowCount(), 0);
    EXPECT_FLOAT_EQ(loader->Canvas->Height(), 0);
    EXPECT_EQ(Status(), c.after);
  }
}

TEST_F(GameRoomListTest, RefreshingClearsTheOldRowsAndListsAgain) {
  Answer({{"Old", 1, 4, false, 1}, {"Older", 2, 4, false, 2}});
  Frames(1);
  ASSERT_EQ(loader->RowCount(), 2);

  loader->RefreshBtn->Press();
  EXPECT_TRUE(loader->IsRefreshing);
  EXPECT_EQ(loader->RowCount(), 0) << "the old rows go at once";
  EXPECT_TRUE(session->MatchListResponse.empty()) << "the old list is not shown again";
  Frames(1);
  EXPECT_TRUE(loader->IsRefreshing) << "nothing answered yet";
  Answer({{"New", 1, 2, false, 3}});
  Frames(1);
  ASSERT_EQ(loader->RowCount(), 1);
  EXPECT_EQ(Row(0)->RoomName->text, "New Players 1/2");

  // Leaving the page and coming back asks again.
  menu->OpenPanelByName("Home");
  Frames(1);
  menu->OpenPanelByName("FindGame");
  EXPECT_TRUE(loader->IsRefreshing);
  EXPECT_EQ(loader->RowCount(), 0);
}

TEST_F(GameRoomListTest, ARowsClickJoinsItsRoomAndAPrivateOneAsksThePassword) {
  const Rooms rooms = {{"Open", 1, 8, false, 21}, {"Locked", 2, 8, true, 22}};
  Answer(rooms);
  Frames(1);
  ASSERT_EQ(loader->RowCount(), 2);

  Row(1)->gameObject().GetComponent<Button>()->Press();
  ASSERT_TRUE(session->MatchSelected);
  EXPECT_EQ(session->MatchSelected->networkId, 22u);
  EXPECT_EQ(session->currentMatchID, 22u);
  EXPECT_EQ(CountLogs("Menu select > Connect Game"), 1) << "joined through the menu";
  ASSERT_NE(Popup::Pop(), nullptr);
  EXPECT_TRUE(Popup::Pop()->PopupPasswordObject->ActiveSelf());
}

TEST_F(GameRoomListTest, BackStopsTheSearchAndReturnsToThePageBefore) {
  ASSERT_TRUE(session->HasMatchMakerClient()) << "the page's refresh asked the match-maker";
  loader->BackBtn->Press();
  EXPECT_FALSE(session->HasMatchMakerClient());
  EXPECT_TRUE(menu->Find("Home")->gameObject().ActiveSelf());
  EXPECT_FALSE(menu->Find("FindGame")->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace corvel::test
