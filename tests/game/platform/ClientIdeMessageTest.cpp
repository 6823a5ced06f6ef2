/*
 * Tests both directions of the link to the host. ClientIdeSystem::Control sends a command and may
 * leave a callback waiting, and Answer plays a host event, which is routed by its name to that
 * callback, a native advert canvas, the operation handler or the mask view. A callback is used up
 * when it is served: a new video request replaces the waiting one, while channel listeners queue.
 * The receiver's fields, the sent commands and the logs carry over within a test, so several
 * checks depend on order or on clearing first.
 */
#include "game/platform/ClientIdeMessage.h"

#include <optional>

#include "engine/core/GameObject.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/platform/NativeAdCanvases.h"
#include "game/platform/QADMask.h"
#include "game/platform/QOperateFunction.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

using Sent = std::pair<std::string, std::string>;

// Adds nothing to the fixture and only names the suite. The mask test at the end belongs to it
// too: unnamed namespace blocks inside the same namespace are one namespace within a source file.
class ClientIdeMessageTest : public test::PlatformFixture {};

TEST_F(ClientIdeMessageTest, TheFirstReceiverStaysAndSaysReadyAndASecondOneGoes) {
  EXPECT_EQ(ClientIdeMessage::Instance(), receiver);
  // The fixture has already created the receiver, so its ready message is the one command on
  // record before the test body does anything.
  EXPECT_EQ(bridge->sent, std::vector<Sent>{Sent("onReady", "")});
  EXPECT_EQ(CountLogs("赋值自身instance"), 1);

  // The duplicate reports its own destruction during the next frame, so this pointer must not be
  // dereferenced after that.
  ClientIdeMessage* second = ClientIdeMessage::Create(world);
  Frames(1);
  EXPECT_EQ(CountLogs("销毁自身"), 1);
  EXPECT_EQ(ClientIdeMessage::Instance(), receiver);
  EXPECT_EQ(bridge->sent.size(), 1u) << "only the first receiver says it is ready";
  (void)second;

  // It survives scene loads, and events still reach it.
  assets["scenes/next.json"] = R"({"objects": []})";
  ASSERT_TRUE(world.Scenes().LoadScene("next"));
  Frames(1);
  ASSERT_EQ(ClientIdeMessage::Instance(), receiver);
  bool result = false;
  ClientIdeSystem::Control(ClientIde::Video, "unLock", ClientIdeSystem::ResultCallback([&](bool ok) { result = ok; }));
  Answer("callMsg", "ok");
  EXPECT_TRUE(result);
}

TEST_F(ClientIdeMessageTest, EveryControlOverloadSendsItsCommandAfterItsLogLine) {
  // One overload of Control with the command it must send. The call is wrapped in a function
  // object so that overloads with different parameters fit in one table.
  struct Case {
    const char* label;
    std::function<void()> call;
    Sent sent;
    const char* color;
  };
  // A true test flag puts "Test" in front of the command, and a call without a parameter sends an
  // empty one. The log colour depends on the overload: the channel, policy text and package path
  // requests use #fbff00, the others #005aff.
  const std::vector<Case> cases = {
      {"name", [] { ClientIdeSystem::Control("ADShowQuit"); }, {"ADShowQuit", ""}, "#005aff"},
      {"index", [] { ClientIdeSystem::Control("onReqOperate", 4); }, {"onReqOperate", "4"}, "#005aff"},
      {"parameter", [] { ClientIdeSystem::Control("ADShowNative", "101"); }, {"ADShowNative", "101"}, "#005aff"},
      {"test", [] { ClientIdeSystem::Control("ADInterstitial", true); }, {"TestADInterstitial", ""}, "#005aff"},
      {"not test", [] { ClientIdeSystem::Control("ADInterstitial", false); }, {"ADInterstitial", ""}, "#005aff"},
      {"parameter and test", [] { ClientIdeSystem::Control("ADShowNative", std::string("103"), true); },
       {"TestADShowNative", "103"}, "#005aff"},
      {"video", [] { ClientIdeSystem::Control("ADShowVideo", "unLock", ClientIdeSystem::ResultCallback([](bool) {})); },
       {"ADShowVideo", "unLock"}, "#005aff"},
      {"test video",
       [] { ClientIdeSystem::Control("ADShowVideo", "Coins", true, ClientIdeSystem::ResultCallback([](bool) {})); },
       {"TestADShowVideo", "Coins"}, "#005aff"},
      {"channel", [] { ClientIdeSystem::Control("onChannelInfo", [](const ChannelObj&) {}); },
       {"onChannelInfo", ""}, "#fbff00"},
      {"policy text", [] { ClientIdeSystem::Control("YinSiZhengCeVal", [](const std::string&) {}); },
       {"YinSiZhengCeVal", ""}, "#fbff00"},
      {"package paths", [] { ClientIdeSystem::Control("onAbPath", [](const std::vector<std::string>&) {}); },
       {"onAbPath", ""}, "#fbff00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    logs.clear();
    c.call();
    EXPECT_EQ(LastSent(), c.sent);
    // The log line must show the command as it was sent, "Test" prefix included, and appear
    // exactly once per call.
    EXPECT_EQ(CountLogs(Str("<color=", c.color, "> ============== Cell: ", c.sent.first, " , parame: ", c.sent.second,
                            " ============ </color>")),
              1);
  }
  // The logs are cleared for each case, so here they hold just the package path request. The
  // policy request is made again below to show its extra line.
  EXPECT_EQ(CountLogs("隐私政策内容"), 0) << "only the policy request mentions it";
  ClientIdeSystem::Control("YinSiZhengCeVal", [](const std::string&) {});
  EXPECT_EQ(CountLogs("隐私政策内容"), 1);
}

TEST_F(ClientIdeMessageTest, OnlyTheLatestVideoRequestGetsItsResultAndOnlyOnce) {
  std::vector<std::string> results;
  // The callback runs long after this helper has returned, so it holds its own copy of the name
  // pointer and refers only to the results list, which lives for the whole test.
  auto request = [&](const char* who, bool test) {
    ClientIdeSystem::Control(ClientIde::Video, who, test, ClientIdeSystem::ResultCallback([&results, who](bool ok) {
                               results.push_back(Str(who, ok ? ":yes" : ":no"));
                             }));
  };
  request("first", false);
  // Replaces the first request, whose callback is dropped without being told anything. The test
  // flag changes the command sent, not the way the result comes back.
  request("second", true);
  Answer("callMsg", "");  // an empty success leaves it waiting
  EXPECT_TRUE(results.empty());
  Answer("callMsg", "ok");
  // The first "ok" used up the callback, so this one finds nobody waiting and adds no second
  // result.
  Answer("callMsg", "ok");
  EXPECT_EQ(results, std::vector<std::string>{"second:yes"});

  request("third", false);
  Answer("callFail", "closed");
  // A failure uses up the callback as well. Both failures are logged, but only the first reaches
  // the third request.
  Answer("callFail", "closed");
  EXPECT_EQ(results, (std::vector<std::string>{"second:yes", "third:no"}));
  EXPECT_EQ(CountLogs("err：closed"), 2);

  // A non-video command with a result callback keeps none.
  ClientIdeSystem::Control("ADShowAlert", "hi", ClientIdeSystem::ResultCallback([&](bool) { results.push_back("x"); }));
  Answer("callMsg", "ok");
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(ClientIdeMessageTest, ChannelListenersAreServedOnePerMessageOldestFirst) {
  std::vector<std::string> served;
  ClientIdeSystem::Control(ClientIde::ChannelInfo, [&](const ChannelObj& c) { served.push_back("a:" + c.mail); });
  // The overload with a parameter joins the same queue as the one without, so this listener waits
  // behind the first and gets the second message.
  ClientIdeSystem::Control(ClientIde::ChannelInfo, "x", [&](const ChannelObj& c) { served.push_back("b:" + c.mail); });
  EXPECT_EQ(LastSent(), Sent("onChannelInfo", "x"));
  Answer("callChannel", R"({"mail":"one@example.org"})");
  EXPECT_EQ(served, std::vector<std::string>{"a:one@example.org"});
  Answer("callChannel", R"({"mail":"two@example.org"})");
  EXPECT_EQ(served, (std::vector<std::string>{"a:one@example.org", "b:two@example.org"}));
  // Nobody waits: the fields change, nobody is called.
  Answer("callChannel", R"({"mail":"three@example.org"})");
  EXPECT_EQ(served.size(), 2u);
  EXPECT_EQ(receiver->mail, "three@example.org");
}

TEST_F(ClientIdeMessageTest, ChannelMessagesFollowTheReadingRules) {
  const std::string full =
      R"({"channelName":"huawei","mail":"m@example.org","moreGames":true,"ysclBtn":true,"showMail":true,)"
      R"("showAdIcon":true,"showExit":true,"showLogout":true,"platform":"Android"})";
  // One channel message with the receiver's expected fields after it. A single value covers all
  // six flags because each message sets them alike or leaves them out together.
  struct Case {
    const char* label;
    std::string message;
    bool served;  // false: the message fails and the listener keeps waiting
    Channel channel;
    Platform platform;
    std::string mail;
    bool flags;  // every flag's value
  };
  // The order of the rows matters. The empty message expects the huawei values that the first row
  // left behind. The failing rows come after the one that set the defaults and expect those
  // defaults unchanged: nothing of a bad message is taken over, not even the valid "vivo" next to
  // an unknown platform.
  const std::vector<Case> cases = {
      {"every key", full, true, Channel::huawei, Platform::Android, "m@example.org", true},
      {"empty keeps the previous values", "", true, Channel::huawei, Platform::Android, "m@example.org", true},
      {"missing keys default", R"({"channelName":"other"})", true, Channel::other, Platform::Null, "", false},
      {"unknown channel", R"({"channelName":"nowhere","platform":"Pc"})", false, Channel::other, Platform::Null, "",
       false},
      {"unknown platform", R"({"channelName":"vivo","platform":"Amiga"})", false, Channel::other, Platform::Null, "",
       false},
      {"wrong type", R"({"moreGames":"yes"})", false, Channel::other, Platform::Null, "", false},
      {"not JSON", "{", false, Channel::other, Platform::Null, "", false},
      {"the host's spelling", R"({"channelName":"wx","platform":"Ohter"})", true, Channel::wx, Platform::Ohter, "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    logs.clear();
    // A failed message leaves its listener queued, and that listener refers to the previous
    // round's `got`, which no longer exists. Without clearing, the next good message would serve
    // it first and write through a dead reference.
    receiver->ActionCh.clear();
    std::optional<ChannelObj> got;
    ClientIdeSystem::Control(ClientIde::ChannelInfo, [&](const ChannelObj& obj) { got = obj; });
    Answer("callChannel", c.message);
    EXPECT_EQ(got.has_value(), c.served);
    // A served listener leaves the queue; after a failed message it is still there, ready for a
    // later one.
    EXPECT_EQ(receiver->ActionCh.size(), c.served ? 0u : 1u);
    EXPECT_EQ(receiver->initChannel, c.channel);
    EXPECT_EQ(receiver->platform, c.platform);
    EXPECT_EQ(receiver->mail, c.mail);
    for (bool flag : {receiver->moreGames, receiver->ysclBtn, receiver->showMail, receiver->showAdIcon,
                      receiver->showExit, receiver->showLogout})
      EXPECT_EQ(flag, c.flags);
    if (got) {
      EXPECT_EQ(got->initChannel, c.channel);
      EXPECT_EQ(got->mail, c.mail);
      EXPECT_EQ(got->showExit, c.flags);
    }
    EXPECT_EQ(CountLogs("使用默认参数"), c.message.empty() ? 1 : 0);
    // A message that cannot be read costs exactly one warning, and a served one costs none.
    EXPECT_EQ(CountLogs("", LogLevel::Warning), c.served ? 0 : 1);
  }
}

TEST_F(ClientIdeMessageTest, TextAndPathReceiversAreServedOnce) {
  std::vector<std::string> texts;
  ClientIdeSystem::Control(ClientIde::YsclVal, [&](const std::string& t) { texts.push_back(t); });
  Answer("callYSVal", "");
  // The first answer used up the receiver even though it carried no text, so this later one is not
  // delivered.
  Answer("callYSVal", "late");
  EXPECT_EQ(texts, std::vector<std::string>{""});
  EXPECT_EQ(CountLogs("没有接收到参数"), 1);

  std::vector<std::vector<std::string>> lists;
  // Each request is good for one answer, so the list has to be asked for again before another
  // answer can arrive.
  auto ask = [&] {
    ClientIdeSystem::Control(ClientIde::ABPath, [&](const std::vector<std::string>& p) { lists.push_back(p); });
  };
  ask();
  Answer("callAbPath", R"(["/a/one.zip","/b/two.zip"])");
  // Nobody is waiting at this point, so this list is dropped and four answers give only three
  // results.
  Answer("callAbPath", R"(["/c.zip"])");
  ask();
  Answer("callAbPath", "/single/path.zip");
  ask();
  Answer("callAbPath", "");
  // A JSON array becomes the list itself, a plain path becomes a list of one, and an answer
  // without content still serves the request, with an empty list.
  const std::vector<std::vector<std::string>> expected = {{"/a/one.zip", "/b/two.zip"}, {"/single/path.zip"}, {}};
  EXPECT_EQ(lists, expected);
}

TEST_F(ClientIdeMessageTest, AnEventNobodyKnowsIsOneWarning) {
  bool called = false;
  // Leaves a real request waiting, so the test can show that an event with an unknown name does
  // not serve it by mistake.
  ClientIdeSystem::Control(ClientIde::Video, "unLock", ClientIdeSystem::ResultCallback([&](bool) { called = true; }));
  const size_t sentBefore = bridge->sent.size();
  Answer("callMessage", "ok");
  Answer("", "");
  EXPECT_EQ(CountLogs("Unknown host event 'callMessage'", LogLevel::Warning), 1);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 2);
  EXPECT_FALSE(called);
  EXPECT_EQ(bridge->sent.size(), sentBefore);
}

TEST_F(ClientIdeMessageTest, EventsWithoutAReceiverAreDroppedWithAWarning) {
  // The fixture's receiver is gone after the next frame, so its pointer must not be used in the
  // rest of this test.
  world.Destroy(&receiver->gameObject());
  Frames(1);
  ASSERT_EQ(ClientIdeMessage::Instance(), nullptr);
  Answer("callMsg", "ok");
  EXPECT_EQ(CountLogs("no receiver", LogLevel::Warning), 1);
}

// Records what it is told instead of drawing. It stands in for both the full advert canvas and the
// icon canvas, and keeps copies of the data so they can be examined after the event has been
// handled.
class FakeCanvas : public NativeAdView {
public:
  void showNativeAD(const QorNaviteAdData& data) override { shown.push_back(data); }
  void onCallNativeClose() override { ++closes; }
  void setIconShow(bool show) override { iconShown.push_back(show); }
  std::vector<QorNaviteAdData> shown;
  int closes = 0;
  std::vector<bool> iconShown;
};

TEST_F(ClientIdeMessageTest, NativeAdvertsGoToTheRegisteredCanvases) {
  // The same text is sent to both advert events. The full canvas is checked on the list and config
  // parts, the icon canvas on the icon part.
  const std::string advert =
      R"({"code":200,"adList":[{"adId":"a1","title":"T","creativeType":7,"imgUrlList":[""]}],)"
      R"("config":{"isTest":true,"closeBtnWidth":40},"icon":{"type":2,"horizontal":"right","horizontal_num":10}})";
  // Without canvases each event says which template is missing.
  Answer("callNaviteData", advert);
  Answer("hideNavite", "");
  Answer("callIconNaviteData", advert);
  Answer("IconSetActive", "true");
  Answer("hideIconNavite", "");
  // Two of the five events above concern the full canvas and three the icon canvas. Neither
  // message contains the other, so the two counts do not overlap.
  EXPECT_EQ(CountLogs("请添加广告预制体"), 2);
  EXPECT_EQ(CountLogs("请添加ICON广告预制体"), 3);
  Answer("callNaviteData", "{broken");
  Answer("callIconNaviteData", R"({"code":"two hundred"})");
  // One text is not JSON and the other has a word where the code number belongs. Either way the
  // advert fails to load, and each event logs its own message.
  EXPECT_EQ(CountLogs("原生加载失败"), 1);
  EXPECT_EQ(CountLogs("原生ICON加载失败"), 1);

  FakeCanvas full, icon;
  // Registers pointers to local objects, full canvas first and icon canvas second.
  NativeAdCanvases::Of(world) = {&full, &icon};
  logs.clear();
  Answer("callNaviteData", advert);
  Answer("callIconNaviteData", advert);
  Answer("IconSetActive", "true");
  Answer("IconSetActive", "True");
  Answer("hideNavite", "");
  Answer("hideIconNavite", "");
  EXPECT_EQ(CountLogs("接受到调用命令================>"), 2);
  ASSERT_EQ(full.shown.size(), 1u);
  EXPECT_EQ(full.shown[0].code, 200);
  ASSERT_EQ(full.shown[0].adList.size(), 1u);
  EXPECT_EQ(full.shown[0].adList[0].adId, "a1");
  EXPECT_EQ(full.shown[0].adList[0].creativeType, 7);
  EXPECT_TRUE(full.shown[0].config.isTest);
  EXPECT_EQ(full.shown[0].config.closeBtnWidth, 40);
  ASSERT_EQ(icon.shown.size(), 1u);
  EXPECT_EQ(icon.shown[0].icon.horizontal, "right");
  EXPECT_EQ(icon.shown[0].icon.horizontal_num, 10);
  // Only the exact text "true" shows the icon; "True" with a capital counts as a request to hide
  // it.
  EXPECT_EQ(icon.iconShown, (std::vector<bool>{true, false}));
  EXPECT_EQ(full.closes, 1);
  EXPECT_EQ(icon.closes, 1);
  // Takes the pointers out again, because the world belongs to the fixture and outlives the two
  // local canvases.
  NativeAdCanvases::Of(world) = {};
}

TEST_F(ClientIdeMessageTest, OperationsInstantiateTheirLauncherUnderTheHandler) {
  GameObject* handler = world.CreateGameObject("Operate");
  auto* operate = handler->AddComponent<QOperateFunction>();
  GameObject* lbr = world.CreateGameObject("LBR");
  GameObject* rp = world.CreateGameObject("RP");
  // The templates start inactive, so finding active children below proves that the handler
  // switches its copies on itself.
  lbr->SetActive(false);
  rp->SetActive(false);
  operate->LBR = lbr;
  operate->RP = rp;

  Answer("callAcceptOperate", "Lucky bag rain");
  Answer("callAcceptOperate", "Random props");
  Answer("callAcceptOperate", "Something else");
  EXPECT_EQ(CountLogs("接收到类型Lucky bag rain,请求显示"), 1);
  EXPECT_EQ(CountLogs("福袋雨事件处理"), 1);
  EXPECT_EQ(CountLogs("随机道具事件处理"), 1);
  EXPECT_EQ(CountLogs("接收到类型Something else,请求显示"), 1);
  // Three operations arrived but only two children exist: an unknown name is logged as received
  // and creates nothing.
  ASSERT_EQ(handler->transform().ChildCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(handler->transform().GetChild(i)->gameObject().ActiveSelf());
  // The templates themselves are left as they were.
  EXPECT_FALSE(lbr->ActiveSelf());
  EXPECT_FALSE(rp->ActiveSelf());
}

}  // namespace
}  // namespace corvel

namespace corvel {
namespace {

TEST_F(ClientIdeMessageTest, TheMaskEventHidesTheMaskView) {
  GameObject* view = world.CreateGameObject("MaskView");
  // The component sits on a different object from the view it hides, so hiding the view does not
  // make the component itself inactive.
  auto* mask = world.CreateGameObject("Mask")->AddComponent<QADMask>();
  mask->View = view;
  Frames(1);
  EXPECT_FALSE(view->ActiveSelf()) << "hidden when it starts";
  for (const char* value : {"1", "0", ""}) {
    SCOPED_TRACE(value);
    // Shown again in each round; otherwise the view hidden by the round before would pass the
    // check without the event doing anything. The value sent makes no difference, so "0" hides the
    // view just as "1" does.
    view->SetActive(true);
    Answer("abMask", value);
    EXPECT_FALSE(view->ActiveSelf());
  }
}

}  // namespace
}  // namespace corvel
