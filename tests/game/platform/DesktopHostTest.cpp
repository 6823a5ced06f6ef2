/*
 * Exercises the desktop host through the same calls the game makes: requests go out by way of
 * ClientIdeSystem and AdShow, and answers come back through the ClientIdeMessage receiver as
 * frames run. The fixture replaces quitting and page opening with a counter and a list, so both
 * can be observed without leaving the test. Videos, toasts, house adverts and the quit question
 * are read from the host's own state, with no view involved. Two tests build a separate host to
 * look at the quit and page callbacks alone.
 */
#include "game/platform/DesktopHost.h"

#include <fstream>
#include <sstream>

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HostBridgeSystem.h"
#include "game/platform/ClientIdeMessage.h"
#include "game/platform/AdShow.h"
#include "game/platform/ClientIde.h"
#include "game/platform/ClientIdeSystem.h"
#include "game/platform/NativeAdCanvases.h"
#include "game/platform/QOperateFunction.h"
#include "support/WorldFixture.h"

namespace corvel {
namespace {

// Returns nothing when the file cannot be opened, so a missing file stays distinct from an empty
// one.
std::optional<std::string> SourceAsset(std::string_view path) {
  std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + std::string(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The desktop host installed as the world's bridge, with the shipped files, as `corvel` runs it.
class DesktopHostTest : public test::WorldFixture {
protected:
  DesktopHostTest() {
    auto made = std::make_unique<DesktopHost>(SourceAsset, [this] { ++quits; },
                                              [this](const std::string& url) { opened.push_back(url); });
    // The raw pointer is taken before ownership moves to the bridge system, and stays valid as
    // long as that host remains installed.
    host = made.get();
    HostBridgeSystem::Of(world).Install(std::move(made));
    receiver = ClientIdeMessage::Create(world);
  }

  void RequestVideo(std::vector<std::string>& results, const std::string& placement) {
    // The placement is copied because the answer arrives in a later frame, after this function has
    // returned. The results vector is held by reference and has to outlive the request.
    auto record = [&results, placement](bool ok) { results.push_back(placement + (ok ? ":yes" : ":no")); };
    ClientIdeSystem::Control(ClientIde::Video, placement, ClientIdeSystem::ResultCallback(record));
  }

  DesktopHost* host = nullptr;
  ClientIdeMessage* receiver = nullptr;
  int quits = 0;
  std::vector<std::string> opened;
};

TEST_F(DesktopHostTest, AVideoCompletesAfterItsCountdownOnRealTime) {
  std::vector<std::string> results;
  RequestVideo(results, "unLock");
  ASSERT_TRUE(host->Video().open);
  EXPECT_EQ(host->Video().placement, "unLock");
  EXPECT_FLOAT_EQ(host->Video().secondsLeft, host->GetSettings().videoSeconds);
  EXPECT_FALSE(host->Video().title.empty());

  // Paused game time does not hold the countdown up.
  world.Time().SetTimeScale(0);
  // With a 3 second video this gives 30 frames. After 28 of them about 0.2 s is left and nothing
  // has been answered; four more pass the end with some room for rounding.
  const int frames = static_cast<int>(host->GetSettings().videoSeconds / 0.1f);
  Frames(frames - 2, 0.1f);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(host->Video().open);
  Frames(4, 0.1f);
  EXPECT_EQ(results, std::vector<std::string>{"unLock:yes"});
  EXPECT_FALSE(host->Video().open);
}

TEST_F(DesktopHostTest, AClosedVideoFailsAndANewerRequestTakesTheCard) {
  std::vector<std::string> results;
  RequestVideo(results, "Coins");
  Frames(1, 0.5f);
  // The second request replaces the first on the card and restarts the full countdown. The
  // replaced "Coins" request gets no answer, so the list below holds just the one for "Draws".
  RequestVideo(results, "Draws");
  EXPECT_EQ(host->Video().placement, "Draws");
  EXPECT_FLOAT_EQ(host->Video().secondsLeft, host->GetSettings().videoSeconds);
  host->CloseVideo();
  // Closing again with no video open must not produce a second answer.
  host->CloseVideo();
  Frames(1);
  EXPECT_EQ(results, std::vector<std::string>{"Draws:no"});
  // Ten seconds of frames show that the closed video's countdown does not complete later.
  Frames(100, 0.1f);
  EXPECT_EQ(results.size(), 1u);

  RequestVideo(results, "sign");
  host->FinishVideo();
  Frames(1);
  EXPECT_EQ(results.back(), "sign:yes");
}

TEST_F(DesktopHostTest, ChannelInformationAndPolicyTextComeFromTheFiles) {
  std::optional<ChannelObj> channel;
  ClientIdeSystem::Control(ClientIde::ChannelInfo, [&](const ChannelObj& c) { channel = c; });
  std::optional<std::string> policy;
  ClientIdeSystem::Control(ClientIde::YsclVal, [&](const std::string& t) { policy = t; });
  // Both requests are answered through callbacks, which have run by the end of this frame. The
  // optionals tell an answer that did not come from one with default values.
  Frames(1);
  ASSERT_TRUE(channel);
  EXPECT_EQ(channel->initChannel, Channel::other);
  EXPECT_EQ(channel->platform, Platform::Pc);
  EXPECT_TRUE(channel->moreGames);
  EXPECT_TRUE(channel->ysclBtn);
  EXPECT_TRUE(channel->showMail);
  EXPECT_FALSE(channel->mail.empty());
  EXPECT_FALSE(channel->showLogout);
  EXPECT_TRUE(channel->showExit);
  ASSERT_TRUE(policy);
  EXPECT_NE(policy->find("隐私政策"), std::string::npos);
  EXPECT_NE(policy->find("Privacy policy"), std::string::npos);
}

TEST_F(DesktopHostTest, QuitIsAQuestionUntilConfirmed) {
  // Asking raises the question and leaves the quit callback alone. Cancelling clears it, and
  // confirming calls the callback once and clears it as well.
  AdShow::AdQuit();
  EXPECT_TRUE(host->QuitAsked());
  host->CancelQuit();
  EXPECT_FALSE(host->QuitAsked());
  EXPECT_EQ(quits, 0);
  AdShow::AdQuit();
  host->ConfirmQuit();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(host->QuitAsked());
}

TEST_F(DesktopHostTest, TheDefaultQuitEndsTheApplication) {
  // This host is not installed as the bridge, so the request is sent to it directly. Its quit
  // callback reaches the real Application instead of the fixture's counter.
  DesktopHost plain(SourceAsset, [] { Application::Get().Quit(); });
  plain.Send(ClientIde::Quit, "");
  // Asserted before confirming, so a request already set by something else cannot make the test
  // pass.
  ASSERT_FALSE(Application::Get().quitRequested);
  plain.ConfirmQuit();
  EXPECT_TRUE(Application::Get().quitRequested);
}

TEST_F(DesktopHostTest, PagesToastsAndHouseAdverts) {
  AdShow::AdMore();
  EXPECT_EQ(opened, std::vector<std::string>{host->GetSettings().moreGamesUrl});
  // No policy page is set: the policy text shows as a card.
  AdShow::AdYscl();
  // The count is still one from the page opened above, which shows that the policy went to the
  // card and not to the browser callback.
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(host->House().open);
  EXPECT_NE(host->House().text.find("Privacy policy"), std::string::npos);
  host->CloseHouse();

  AdShow::AdAlert("你好", "Hello");
  ASSERT_EQ(host->Toasts().size(), 1u);
  EXPECT_EQ(host->Toasts().front().text, "Hello");
  // Two frames beyond the toast's lifetime absorb the truncation to whole frames and float
  // rounding.
  Frames(static_cast<int>(host->GetSettings().toastSeconds / 0.1f) + 2, 0.1f);
  EXPECT_TRUE(host->Toasts().empty());

  AdShow::AdPause();
  EXPECT_TRUE(host->House().open);
  EXPECT_FALSE(host->House().title.empty());
  Frames(1);  // its native placement finds no canvas yet

  // A native placement comes back as native advert data, which the canvas would show.
  struct Canvas : NativeAdView {
    void showNativeAD(const QorNaviteAdData& data) override { shown.push_back(data); }
    void onCallNativeClose() override {}
    std::vector<QorNaviteAdData> shown;
  } full, icon;
  // The two canvases live on this function's stack, so the registration is cleared again below,
  // before they go out of scope.
  NativeAdCanvases::Of(world) = {&full, &icon};
  AdShow::AdHome();
  ClientIdeSystem::Control(ClientIde::iconNative, "0_100");
  Frames(1);
  ASSERT_EQ(full.shown.size(), 1u);
  // The host answers in the same record a phone host would send: code 200 and at least one advert
  // with an id, which the report further down uses.
  EXPECT_EQ(full.shown[0].code, 200);
  ASSERT_FALSE(full.shown[0].adList.empty());
  EXPECT_FALSE(full.shown[0].adList[0].adId.empty());
  ASSERT_EQ(icon.shown.size(), 1u);
  EXPECT_EQ(icon.shown[0].icon.type, 2);
  NativeAdCanvases::Of(world) = {};

  ClientIdeSystem::Control("reportAdShow", full.shown[0].adList[0].adId);
  ASSERT_EQ(host->Reports().size(), 1u);
  EXPECT_EQ(host->Reports()[0].first, "reportAdShow");
}

TEST_F(DesktopHostTest, TheLoseScreensOperationRequestIsAnsweredOnlyWhenAsked) {
  EXPECT_EQ(DesktopHost::Current(), host);
  GameObject* handler = world.CreateGameObject("Operate");
  auto* operate = handler->AddComponent<QOperateFunction>();
  operate->RP = world.CreateGameObject("RP");
  ClientIdeSystem::Control(ClientIde::ReqOperate, 4);
  Frames(1);
  // The request alone brings no operation message. The handler reacts once StartOperation supplies
  // one, and gains exactly one child from it.
  EXPECT_EQ(CountLogs("接收到类型"), 0);
  host->StartOperation("Random props");
  Frames(1);
  EXPECT_EQ(CountLogs("随机道具事件处理"), 1);
  EXPECT_EQ(handler->transform().ChildCount(), 1);
}

TEST(DesktopHostPageTest, OnlyWebPagesAreOpened) {
  std::vector<std::string> opened;
  // The list of opened URLs sits outside the loop and gathers over all four hosts, so the single
  // entry expected at the end proves that the other three addresses did not reach the callback.
  for (const char* url : {"file:///etc/passwd", "", "javascript:alert(1)", "https://corvel.example/x"}) {
    DesktopHost host([url](std::string_view path) -> std::optional<std::string> {
      // Just the settings file is supplied, with the case's address in it; every other path reads
      // as missing.
      if (path == DesktopHost::kSettingsFile) return Str(R"({"moreGamesUrl":")", url, R"("})");
      return std::nullopt;
    }, {}, [&](const std::string& u) { opened.push_back(u); });
    host.Send(ClientIde::MoreExciting, "");
    // The host records the requested address in each case, including the empty one, whether or not
    // it hands it on to be opened.
    EXPECT_EQ(host.OpenedPages(), std::vector<std::string>{url});
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://corvel.example/x"});
}

}  // namespace
}  // namespace corvel
