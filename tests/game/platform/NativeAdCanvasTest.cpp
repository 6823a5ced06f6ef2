/*
 * Tests the full and the icon native advert canvases by sending them host messages as JSON and
 * looking at the objects, sprites and reports that result. The fixture creates both canvases in
 * one world, and the recording bridge collects what they send back. The tests cover which pictures
 * a creative type shows, how the close area behaves, where an icon advert is placed, and how
 * pictures are fetched from a local HTTP server. Messages sent earlier would spoil the counts, so
 * tests that loop over cases clear the record where they count.
 */
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "game/platform/ADCanvasIconInfo.h"
#include "game/platform/ADCanvasInfo.h"
#include "support/TinyHttpServer.h"
#include "tests/game/platform/PlatformFixture.h"

namespace corvel {
namespace {

// Builds a successful answer with one advert. Tests change the code, config, icon record or id
// afterwards to get the variation they need.
QorNaviteAdData Advert(int creativeType, std::vector<std::string> images, std::string id = "ad-1") {
  QorNaviteAdData data;
  data.code = 200;
  QorNaviteAdItem item;
  item.adId = std::move(id);
  item.title = "Title";
  item.source = "Source";
  item.clickBtnTxt = "Get";
  item.creativeType = creativeType;
  item.imgUrlList = std::move(images);
  data.adList.push_back(item);
  return data;
}

class NativeAdCanvasTest : public test::PlatformFixture {
protected:
  NativeAdCanvasTest() {
    // The screen size is set before the canvases are created, so they are built for 1024 × 576
    // from the start.
    world.Service<Screen>() = {1024, 576};
    full = ADCanvasInfo::Create(world);
    icon = ADCanvasIconInfo::Create(world);
    Frames(1);
  }

  int Sent(const std::string& command, const std::string& parameter = "ad-1") const {
    int n = 0;
    // Each comparison adds 0 or 1, so this counts the messages that match both the command and the
    // parameter, and shows repeated reports as well as absent ones.
    for (const auto& s : bridge->sent) n += s.first == command && s.second == parameter;
    return n;
  }
  // The message name chooses the canvas. Passing the record as JSON means that writing and parsing
  // it are tested along the way.
  void ShowFull(const QorNaviteAdData& data) { Answer("callNaviteData", data.ToJson()); }
  void ShowIcon(const QorNaviteAdData& data) { Answer("callIconNaviteData", data.ToJson()); }
  // Frames until the canvas's downloads have answered (a few seconds at most).
  void Drain(NativeAdCanvas& canvas) {
    // Downloads run in real time, so each frame is followed by a 5 ms sleep; 1000 rounds allow
    // about 5 s. If that runs out, the function simply returns and the caller's checks decide.
    for (int i = 0; i < 1000 && canvas.PendingDownloads() > 0; ++i) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more frame lets the canvas settle after the last answer.
    Frames(1);
  }
  // An empty reference counts as not active, so callers can ask without checking it first.
  static bool Active(const Ref<GameObject>& object) { return object && object->ActiveSelf(); }

  ADCanvasInfo* full = nullptr;
  ADCanvasIconInfo* icon = nullptr;
};

TEST_F(NativeAdCanvasTest, TheCreativeTypeChoosesThePicturesAndWhetherTheAdvertShows) {
  enum Group { None, Big, Video, Small, Three };
  struct Case {
    int type;
    std::vector<std::string> images;
    bool shown;
    Group group;
  };
  // An advert whose type needs a picture is not shown when the list is empty or its first entry
  // is: type 2 with {""} stays hidden, and with "a.png" it shows the big group. Types 7 and 107
  // show their small group even without one. Types 5 and 105, and the unlisted 42, show the advert
  // with no picture group at all.
  const std::vector<Case> cases = {
      {2, {""}, false, None},           {2, {"a.png"}, true, Big},        {104, {"a.png", "b.png"}, true, Big},
      {3, {}, false, None},             {6, {""}, false, None},           {109, {"v.png"}, true, Video},
      {7, {""}, true, Small},           {107, {}, true, Small},           {7, {"s.png"}, true, Small},
      {8, {}, false, None},             {108, {"a.png", "b.png", "c.png", "d.png"}, true, Three},
      {5, {"a.png"}, true, None},       {105, {}, true, None},            {42, {"a.png"}, true, None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "creativeType " << c.type << " with " << c.images.size() << " images");
    // Clearing the record makes the report counts below belong to this case alone.
    bridge->sent.clear();
    ShowFull(Advert(c.type, c.images));
    EXPECT_EQ(Active(full->NativeAd), c.shown);
    EXPECT_EQ(Sent("reportAdShow"), c.shown ? 1 : 0);
    EXPECT_EQ(Active(full->AdImageGroup), c.group == Big);
    EXPECT_EQ(Active(full->AdVideoGroup), c.group == Video);
    EXPECT_EQ(Active(full->AdSmallGroup), c.group == Small);
    EXPECT_EQ(Active(full->AdThreeGroup), c.group == Three);
    const std::string first = c.images.empty() ? "" : c.images[0];
    if (c.group == Big) EXPECT_EQ(full->AdImage->sprite, first);
    if (c.group == Video) EXPECT_EQ(full->Advideo->sprite, first);
    if (c.group == Small) EXPECT_EQ(full->AdSmallImage->sprite, first);
    if (c.group == Three) {
      // The group's own image takes the first picture too, besides the three inside it. The case
      // has four pictures, and the fourth is not used.
      EXPECT_EQ(full->AdThreeGroup->GetComponent<UIImage>()->sprite, first);
      ASSERT_EQ(full->AdThreeImages.size(), 3u);
      for (size_t i = 0; i < 3; ++i) EXPECT_EQ(full->AdThreeImages[i]->sprite, c.images[i]);
    }
    if (c.shown) {
      EXPECT_EQ(full->AdTitle->text, "Title");
      EXPECT_EQ(full->AdSourceText->text, "Source");
      EXPECT_EQ(full->AdBtnText->text, "Get");
      EXPECT_EQ(full->adId, "ad-1");
    }
    // Hiding resets the canvas for the next case, so a group left active by one type cannot be
    // mistaken for the result of another.
    Answer("hideNavite", "");
    EXPECT_FALSE(Active(full->NativeAd));
    EXPECT_EQ(Sent("reportAdclose"), 0) << "the host's close is not reported back";
  }
}

TEST_F(NativeAdCanvasTest, DataWithAnotherCodeResetsTheOpenAdvertAndShowsNothing) {
  ShowFull(Advert(2, {"a.png"}));
  ASSERT_TRUE(Active(full->NativeAd));
  QorNaviteAdData failed = Advert(2, {"b.png"}, "ad-2");
  // Any picture and id in a failed answer must be ignored. The open advert is still closed and its
  // title and sprite emptied, so old content does not stay behind an error.
  failed.code = 404;
  ShowFull(failed);
  EXPECT_FALSE(Active(full->NativeAd));
  EXPECT_FALSE(Active(full->AdImageGroup));
  EXPECT_EQ(full->AdTitle->text, "");
  EXPECT_EQ(full->AdImage->sprite, "");
  EXPECT_EQ(Sent("reportAdShow", "ad-2"), 0);

  Answer("callNaviteData", "{not json");
  EXPECT_EQ(CountLogs("原生加载失败"), 1);
}

TEST_F(NativeAdCanvasTest, TheCloseAreaFollowsTheConfigAndTheActionsReportWithTheAdvertsId) {
  // Nothing shown yet: no id, so no report.
  bridge->sent.clear();
  // Both calls are made before an advert has been shown, when there is no id to send.
  full->clickNativeBtn();
  full->onNativeDownload();
  EXPECT_TRUE(bridge->sent.empty());

  struct Case {
    const char* label;
    QorADConfig config;
    int clicksFromCloseArea;  // a tap on the close area counts as a click...
    int clicksFromText;
  };
  // The cases separate the two settings that turn a tap into a click: one for the close area, one
  // for the text. The last two columns say how many clicks each tap should add.
  const std::vector<Case> cases = {
      {"plain", {false, false, false, 40, 30, 5, 8}, 0, 0},
      {"close area is the advert, test tint", {true, true, false, 60, 60, -10, -20}, 1, 0},
      {"text is the advert", {false, false, true, 48, 48, 0, 0}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    bridge->sent.clear();
    QorNaviteAdData data = Advert(2, {"a.png"});
    data.config = c.config;
    ShowFull(data);
    ASSERT_TRUE(Active(full->NativeAd));
    RectTransform* area = RectTransform::Of(*full->AdCloseBtn);
    EXPECT_EQ(area->rect().size(), Vector2(static_cast<float>(c.config.closeBtnWidth),
                                            static_cast<float>(c.config.closeBtnHeight)));
    // The vertical position is negated because closePosY counts downwards: 8 places the area at y
    // -8, and -20 places it at 20, above its anchor.
    EXPECT_EQ(area->anchoredPosition,
              Vector2(static_cast<float>(c.config.closePosX), -static_cast<float>(c.config.closePosY)));
    const Color tint = full->AdCloseBtn->GetComponent<UIImage>()->color;
    // The area is tinted at 120/255, about 0.47, in test mode and is fully transparent otherwise.
    // It reacts to a press either way.
    EXPECT_FLOAT_EQ(tint.a, c.config.isTest ? 120.0f / 255 : 0);
    EXPECT_FLOAT_EQ(tint.g, 1);

    full->AdTextGroup->GetComponent<Button>()->Press();
    // The counts grow through the rest of the case. When the text is the advert they go 1, 2, 2;
    // when the close area is, they go 0, 1, 2; in the plain case they go 0, 1, 1.
    EXPECT_EQ(Sent("reportAdClick"), c.clicksFromText);
    full->AdBtn->GetComponent<Button>()->Press();
    EXPECT_EQ(Sent("startDownload"), 1);
    full->AdImageGroup->GetComponent<Button>()->Press();
    EXPECT_EQ(Sent("reportAdClick"), c.clicksFromText + 1);
    // ...otherwise it closes the advert, as the close icon does.
    full->AdCloseBtn->GetComponent<Button>()->Press();
    EXPECT_EQ(Sent("reportAdClick"), c.clicksFromText + 1 + c.clicksFromCloseArea);
    EXPECT_EQ(Active(full->NativeAd), c.clicksFromCloseArea == 1);
    // In two of the cases the close area has already closed the advert. The icon press must then
    // add nothing, which is why exactly one close report is expected in every case.
    full->AdCloseIcon->GetComponent<Button>()->Press();
    EXPECT_FALSE(Active(full->NativeAd));
    EXPECT_EQ(Sent("reportAdclose"), 1);
  }
}

TEST(ADCanvasIconInfoPlaceTest, AnchorsAndOffsetsFollowTheIconRecordAndStayOnScreen) {
  struct Case {
    const char* horizontal;
    const char* vertical;
    int h, v;
    Vector2 anchor, offset;
  };
  const Vector2 size{100, 40}, screen{1024, 576};
  // An edge anchor moves the element inwards by half its size plus the number: right 10 with width
  // 100 gives -(50 + 10) = -60, and bottom 5 with height 40 gives 20 + 5 = 25. Any other word
  // means the centre, where the number is the offset itself. The limits are 1024 - 50 = 974 across
  // and 576 - 20 = 556 up and down.
  const std::vector<Case> cases = {
      {"right", "top", 10, 0, {1, 1}, {-60, -20}},
      {"left", "bottom", 10, 5, {0, 0}, {60, 25}},
      {"centre", "middle", 10, -30, {0.5f, 0.5f}, {10, -30}},
      {"", "top", -70, 20, {0.5f, 1}, {-70, -40}},
      // Clamped to the screen size minus half the element.
      {"right", "bottom", 5000, 5000, {1, 0}, {-974, 556}},
      {"left", "top", 5000, 5000, {0, 1}, {974, -556}},
      {"other", "other", -5000, 5000, {0.5f, 0.5f}, {-974, 556}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.h << ", " << c.vertical << " " << c.v);
    QorIconAd record;
    record.horizontal = c.horizontal;
    record.vertical = c.vertical;
    record.horizontal_num = c.h;
    record.vertical_num = c.v;
    Vector2 anchor, offset;
    // Place returns its results through the last two arguments and needs no canvas, so the rule
    // can be tested without a world.
    ADCanvasIconInfo::Place(record, size, screen, anchor, offset);
    EXPECT_EQ(anchor, c.anchor);
    EXPECT_EQ(offset, c.offset);
  }
}

TEST_F(NativeAdCanvasTest, TheIconCanvasShowsTheMiniIconOrTheCardWhereTheRecordPutsIt) {
  QorNaviteAdData mini = Advert(2, {"first.png"}, "icon-1");
  // An icon type of 2 selects the mini icon. The advert also has a creative type and a picture,
  // yet its own icon is used first.
  mini.icon = {2, "right", "top", 10, 10};
  mini.adList[0].icon = "icon.png";
  ShowIcon(mini);
  EXPECT_TRUE(Active(icon->Icon_NativeGroup));
  EXPECT_TRUE(Active(icon->Icon_miniAD));
  EXPECT_FALSE(Active(icon->NativeAd));
  EXPECT_EQ(icon->Icon_miniAdImage->sprite, "icon.png");
  RectTransform* rt = RectTransform::Of(*icon->Icon_miniAD);
  EXPECT_EQ(rt->anchorMin, Vector2(1, 1));
  EXPECT_EQ(rt->anchoredPosition, Vector2(-(rt->Width() / 2 + 10), -(rt->Height() / 2 + 10)));
  // The icon canvas reports under its own command names, so the same id must not appear under the
  // full canvas's command.
  EXPECT_EQ(Sent("icon_reportAdShow", "icon-1"), 1);
  EXPECT_EQ(Sent("reportAdShow", "icon-1"), 0);

  // Without its own icon the mini advert takes the first picture.
  mini.adList[0].icon.clear();
  ShowIcon(mini);
  EXPECT_EQ(icon->Icon_miniAdImage->sprite, "first.png");

  // The host hides and shows the group, and closes it without a report.
  Answer("IconSetActive", "false");
  EXPECT_FALSE(Active(icon->Icon_NativeGroup));
  Answer("IconSetActive", "true");
  EXPECT_TRUE(Active(icon->Icon_NativeGroup));
  Answer("hideIconNavite", "");
  EXPECT_FALSE(Active(icon->Icon_NativeGroup));
  EXPECT_EQ(Sent("icon_reportAdclose", "icon-1"), 0);

  // Another type is the card, by the creative type's rules; the player's close is reported.
  QorNaviteAdData card = Advert(2, {""}, "icon-2");
  card.icon = {0, "left", "bottom", 0, 0};
  ShowIcon(card);
  EXPECT_FALSE(Active(icon->Icon_NativeGroup)) << "type 2 with no picture is not shown";
  EXPECT_EQ(Sent("icon_reportAdShow", "icon-2"), 0);
  // The same record with a real picture now passes the type 2 rule, so the picture alone decides
  // between hidden and shown.
  card.adList[0].imgUrlList = {"card.png"};
  ShowIcon(card);
  EXPECT_TRUE(Active(icon->NativeAd));
  EXPECT_FALSE(Active(icon->Icon_miniAD));
  EXPECT_EQ(icon->AdImage->sprite, "card.png");
  EXPECT_EQ(RectTransform::Of(*icon->NativeAd)->anchorMin, Vector2(0, 0));
  // A close by the player is reported with the advert's id, unlike the host's own hide message
  // above.
  icon->AdCloseIcon->GetComponent<Button>()->Press();
  EXPECT_FALSE(Active(icon->Icon_NativeGroup));
  EXPECT_EQ(Sent("icon_reportAdclose", "icon-2"), 1);
}

class NativeAdDownloadTest : public NativeAdCanvasTest {
protected:
  NativeAdDownloadTest() {
    // The server hands out a shipped picture, so the download test decodes a real PNG; its 48 × 48
    // size is checked later as proof.
    std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/ui/host/close.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    server.image = bytes.str();
  }
  test::TinyHttpServer server;
};

TEST_F(NativeAdDownloadTest, AWebPictureBecomesTheAdvertsSpriteAndAFailureLeavesItEmpty) {
  struct Case {
    const char* label;
    std::string url;
    bool fetched;
    bool picture;
  };
  // The first three addresses are requested from the server and just one yields a picture. The
  // last two use schemes the canvas does not fetch, so no download starts for them.
  const std::vector<Case> cases = {
      {"a picture", server.Url("/image.png"), true, true},
      {"not found", server.Url("/missing"), true, false},
      {"not a picture", server.Url("/hello"), true, false},
      {"a file address", "file:///etc/hostname", false, false},
      {"another scheme", "ftp://127.0.0.1/x.png", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The counter keeps growing over the cases, so the difference from its value here tells
    // whether this advert started a download.
    const int started = full->num;
    ShowFull(Advert(2, {c.url}));
    EXPECT_TRUE(Active(full->NativeAd)) << "the advert shows while its picture loads";
    EXPECT_EQ(full->num - started, c.fetched ? 1 : 0);
    // The advert is already visible above; its sprite is checked after the downloads have
    // answered, since a failure also has to leave it empty.
    Drain(*full);
    if (c.picture) {
      EXPECT_EQ(full->AdImage->sprite, "web/image");
      EXPECT_EQ(full->AdImage->NativeSize(), Vector2(48, 48));
    } else {
      EXPECT_EQ(full->AdImage->sprite, "");
    }
    Answer("hideNavite", "");
  }
  EXPECT_GE(CountLogs("-----------------"), 2);

  // A picture that arrives after its advert was closed is not put on the next one.
  ShowFull(Advert(2, {server.Url("/image.png")}));
  Answer("hideNavite", "");
  // A type 5 advert has no picture of its own, so a sprite found on it could come from nowhere but
  // the earlier download. Drain waits for that download to answer, which makes the late arrival
  // really happen before the check.
  ShowFull(Advert(5, {}));
  Drain(*full);
  EXPECT_EQ(full->AdImage->sprite, "");
}

}  // namespace
}  // namespace corvel
