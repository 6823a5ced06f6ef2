// The room list page drawn in a 1280 × 720 window with three rooms listed, in Chinese and in
// English: the pictures go to build/tests/screens/ for a look, and the pixels a player would look
// at are checked (the rows' plates, the empty space under them, the warm Refresh button). Skips
// when this machine cannot make an OpenGL 3.3 context.

#include <filesystem>

#include "support/GlWorldFixture.h"

#include "engine/render/Image.h"
#include "game/GameComponents.h"
#include "game/locale/LanguageManager.h"
#include "game/match/GameNetwork.h"
#include "game/ui/GUIGameRoomLoader.h"

namespace corvel::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// The canvas is 1024 × 576 units at 1.25 pixels a unit; spots in canvas units, y up.
constexpr float kScale = 1.25f;

class RoomListRenderTest : public GlWorldFixture<kWidth, kHeight>, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    GlWorldFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    RegisterGameComponents(world.Registry());
    UseSourceAssets();
    LanguageManager::SetLanguageOverride(world, GetParam());

    GameObject* netObject = world.CreateGameObject("Session");
    netObject->SetActive(false);
    session = netObject->AddComponent<GameNetwork>();
    // Nothing listens there: the rooms below are the only answer.
    session->matchMakerAddress = "127.0.0.1";
    session->matchMakerPort = 9;
    netObject->SetActive(true);

    GameObject* canvas = world.Instantiate(*world.LoadTemplate("ui/Canvas.json"));
    page = world.Instantiate(*world.LoadTemplate("ui/RoomList.json"), &canvas->transform());
    page->SetActive(true);
    Frames(1);
    session->MatchListResponse = {{"Friday", 1, 8, false, 11}, {"Den", 3, 4, true, 12}, {"Corner", 7, 16, false, 13}};
    ++session->matchListAnswers;
    session->matchListSucceeded = true;
    Frames(2);
  }

  Color32 At(const Image& image, float x, float y) const {
    return image.At(static_cast<int>(x * kScale), kHeight - 1 - static_cast<int>(y * kScale));
  }
  static int Brightness(Color32 c) { return c.r + c.g + c.b; }

  GameNetwork* session = nullptr;
  GameObject* page = nullptr;
};

TEST_P(RoomListRenderTest, ThreeRoomsShowAsThreePlatesUnderTheTitle) {
  GUIGameRoomLoader* loader = page->GetComponentInChildren<GUIGameRoomLoader>(true);
  ASSERT_NE(loader, nullptr);
  ASSERT_EQ(loader->RowCount(), 3);
  Image image;
  ASSERT_TRUE(gl->ReadPixels(image));
  const std::filesystem::path shots = std::filesystem::path(CORVEL_TEST_BINARY_DIR) / "screens";
  std::filesystem::create_directories(shots);
  std::string error;
  EXPECT_TRUE(image.SavePng((shots / (std::string("roomlist-") + GetParam() + ".png")).string(), error)) << error;

  // The list's view: 14 in from the 760 × 360 panel centred 12 below the middle.
  constexpr float kViewTop = 288 - 12 + 180 - 14;
  const float row = loader->RowHeight();
  // The middle of each row's plate, right of its text, is the plate's blue-grey.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Color32 plate = At(image, 620, kViewTop - row * static_cast<float>(i) - row / 2 + 3);
    EXPECT_GT(plate.b, plate.r);
    EXPECT_GT(Brightness(plate), 120);
  }
  // Under the last row, the panel's darker fill.
  const Color32 empty = At(image, 620, kViewTop - row * 3.5f);
  const Color32 firstPlate = At(image, 620, kViewTop - row / 2 + 3);
  EXPECT_LT(Brightness(empty) + 40, Brightness(firstPlate));
  // Refresh, bottom right, in the warm accent (left of its label).
  const Color32 refresh = At(image, 1024 - 48 - 170, 50);
  EXPECT_GT(refresh.r, 170);
  EXPECT_GT(refresh.r, refresh.g + 50);
  EXPECT_GT(refresh.g, refresh.b + 30);
}

INSTANTIATE_TEST_SUITE_P(Languages, RoomListRenderTest, ::testing::Values("zh", "en"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace corvel::test
