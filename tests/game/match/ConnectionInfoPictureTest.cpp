// The connection settings template drawn by the OpenGL backend under a canvas of the game's
// reference size, read back and saved (build/tests/screens/) for a look: the panel sits at the
// canvas's right middle with its fields filled in, the password masked. Skips when this machine
// cannot make an OpenGL 3.3 context.

#include "support/GlWorldFixture.h"

#include "engine/render/Image.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "game/GameComponents.h"
#include "game/match/ConnectionInfo.h"
#include "game/match/ConnectionInfoView.h"

#include <filesystem>

namespace corvel::test {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class ConnectionInfoPictureTest : public GlWorldFixture<kWidth, kHeight> {};

TEST_F(ConnectionInfoPictureTest, ThePanelSitsAtTheRightMiddleWithItsFields) {
  UseSourceAssets();
  RegisterGameComponents(world.Registry());
  GameObject* canvas = world.CreateGameObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1024, 576};
  scaler->matchWidthOrHeight = 1;
  GameObject* root = world.Instantiate(*world.LoadTemplate("ui/ConnectionInfo.json"), &canvas->transform());
  ASSERT_NE(root, nullptr);
  auto& info = *root->GetComponent<ConnectionInfo>();
  info.ServerIPText = "127.0.0.1";
  info.PortText = "7777";
  info.ServerNameText = "Corvel match";
  info.PaasswordText = "sesame";
  Frames(2);
  EXPECT_EQ(root->GetComponent<ConnectionInfoView>()->password->DisplayText(), "******");

  Image image;
  ASSERT_TRUE(gl->ReadPixels(image));
  const std::string shots = std::string(CORVEL_TEST_BINARY_DIR) + "/screens";
  std::filesystem::create_directories(shots);
  std::string error;
  EXPECT_TRUE(image.SavePng(shots + "/connection-info.png", error)) << error;
  // 1.25 pixels a unit: the panel spans 440 x 360 units ending 40 units from the right edge.
  const auto lit = [&](int x, int yFromTop) {
    const Color32 c = image.At(x, kHeight - 1 - yFromTop);
    return c.r + c.g + c.b > 30;
  };
  EXPECT_TRUE(lit(kWidth - 50 - 275, kHeight / 2)) << "inside the panel";
  EXPECT_FALSE(lit(kWidth - 50 - 560, kHeight / 2)) << "left of it";
  EXPECT_FALSE(lit(kWidth - 25, kHeight / 2)) << "right of it";
}

}  // namespace
}  // namespace corvel::test
