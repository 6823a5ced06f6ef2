// The corvel program in a window: the test level in first person (a plain start), in third person,
// in the free view, from a debug camera behind the character and wearing what the keys picked
// up, saved with --screenshot and read back for what a player would see (sky above, grass below,
// the character or not, the log over it); the window's flags; and a clear refusal without a
// display.
// Renders through SDL's offscreen driver (EGL, Mesa's software rasteriser), or under Xvfb when
// that fails; skips only when neither can make an OpenGL context.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/render/Image.h"

namespace corvel::test {
namespace {

using nlohmann::json;

ProgramRun Corvel(const std::string& prefix, const std::string& args) {
  return RunProgram(prefix, CORVEL_CORVEL_EXE, args);
}

json Asset(const std::string& path) {
  std::ifstream in(std::string(CORVEL_SOURCE_ASSETS) + "/" + path);
  return json::parse(in);
}

// The first component of `type` on the object named `name` anywhere in a scene or template tree.
const json* Component(const json& node, const std::string& name, const std::string& type) {
  if (node.is_object() && node.value("name", "") == name && node.contains("components"))
    for (const json& c : node["components"])
      if (c.value("type", "") == type) return &c;
  for (const char* list : {"objects", "children"})
    if (node.is_object() && node.contains(list))
      for (const json& child : node[list])
        if (const json* found = Component(child, name, type)) return found;
  return nullptr;
}

Color ColorOf(const json* component, const char* field) {
  if (!component || !component->contains(field)) return Color::Black();
  const json& c = (*component)[field];
  return {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), 1};
}

// Hue and saturation without brightness: lit surfaces keep their albedo's shares of red, green
// and blue under a near-white light.
struct Shares {
  float r, g, b;
};
Shares SharesOf(float r, float g, float b) {
  const float sum = r + g + b;
  return sum > 0 ? Shares{r / sum, g / sum, b / sum} : Shares{0, 0, 0};
}
bool SameShares(Color32 pixel, const Color& albedo, float tolerance) {
  const Shares p = SharesOf(pixel.r, pixel.g, pixel.b), a = SharesOf(albedo.r, albedo.g, albedo.b);
  return std::abs(p.r - a.r) <= tolerance && std::abs(p.g - a.g) <= tolerance && std::abs(p.b - a.b) <= tolerance;
}

class RenderTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-render-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    shots = std::string(CORVEL_TEST_BINARY_DIR) + "/render";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }

  // Runs with a window: offscreen first, then under Xvfb. Skips when neither gives a context.
  ProgramRun Windowed(const std::string& args) {
    // One seed for every picture: what the level's bot and loot do is then the same each run.
    const std::string all = args + " --seed 1 --data-dir " + dataDir;
    ProgramRun run = Corvel("SDL_VIDEODRIVER=offscreen", all);
    if (run.output.find("Cannot open the game window") == std::string::npos) return run;
    const std::string offscreen = run.output;
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
      run = Corvel("env -u SDL_VIDEODRIVER xvfb-run -a -s \"-screen 0 1280x720x24\"", all);
      if (run.output.find("Cannot open the game window") == std::string::npos) return run;
    }
    skipped = true;
    skipReason = "no OpenGL context on this machine, offscreen or under Xvfb:\n" + offscreen + run.output;
    return run;
  }

  // The rifle lies nearest the start; E takes it into the hands, and in the first of two runs one
  // press of the fire button shortly before the picture fires it. Frames are fixed, so the flash
  // is still there.
  void ShootTheRifle(const std::string& view, const std::string& name, Image& fired, Image& held) {
    const std::string firing = shots + "/testlevel-rifle-firing" + name + ".png";
    const std::string holding = shots + "/testlevel-rifle-held" + name + ".png";
    const std::string common = " --view " + view +
                               " --frame-time 0.0166667 --seconds 4 --screen-width 1280 --screen-height 720"
                               " --press E@1.5,E@2,E@2.5,E@3";
    ProgramRun run = Windowed(common + ",Mouse0@3.95 --screenshot " + firing);
    if (skipped) return;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    run = Windowed(common + " --screenshot " + holding);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    ASSERT_TRUE(Image::LoadPng(firing, fired, error)) << error;
    ASSERT_TRUE(Image::LoadPng(holding, held, error)) << error;
  }

  std::string dataDir;
  std::string shots;
  bool skipped = false;
  std::string skipReason;
};

// What every view of the test level shows: the sky's colour exactly along the top (the clear
// colour, no fog, nothing drawn) and lit grass along the bottom, in the corners and, unless the
// character stands there, between them.
void ExpectSkyAboveGrassBelow(const Image& image, bool acrossTheBottom = true) {
  const json level = Asset("scenes/testlevel.json");
  const Color sky = ColorOf(Component(level, "Environment", "RenderEnvironment"), "skyColor");
  const Color grass = ColorOf(Component(level, "Ground", "MeshRenderer"), "color");
  const Color32 skyPixel = sky.ToColor32();
  int skyMisses = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color32 p = image.At(x, y);
      skyMisses += std::abs(p.r - skyPixel.r) > 2 || std::abs(p.g - skyPixel.g) > 2 || std::abs(p.b - skyPixel.b) > 2;
    }
  EXPECT_EQ(skyMisses, 0) << "top left " << image.At(0, 0) << ", sky " << skyPixel;
  for (int x : {0, image.width / 4, image.width / 2, 3 * image.width / 4, image.width - 1}) {
    if (!acrossTheBottom && x != 0 && x != image.width - 1) continue;
    EXPECT_TRUE(SameShares(image.At(x, image.height - 2), grass, 0.04f)) << "x " << x << ": " << image.At(x, image.height - 2);
  }
}

// Pixels in the colour of the character's jacket: inside `box` (fractions of the picture:
// left, top, right, bottom) and outside it.
struct JacketPixels {
  int inside = 0, outside = 0;
};
JacketPixels CountJacket(const Image& image, float left, float top, float right, float bottom) {
  const json survivor = Asset("templates/characters/Survivor.json");
  const Color jacket = ColorOf(Component(survivor, "TorsoModel", "MeshRenderer"), "color");
  JacketPixels count;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      if (!SameShares(image.At(x, y), jacket, 0.05f)) continue;
      const float fx = static_cast<float>(x) / static_cast<float>(image.width);
      const float fy = static_cast<float>(y) / static_cast<float>(image.height);
      (fx >= left && fx <= right && fy >= top && fy <= bottom ? count.inside : count.outside) += 1;
    }
  return count;
}

TEST_F(RenderTest, APlainStartPlaysTheTestLevelAloneInFirstPersonWithoutSeeingTheOwnBody) {
  const std::string path = shots + "/testlevel-first-person.png";
  std::filesystem::remove(path);
  const ProgramRun run = Windowed("--frame-time 0.0166667 --seconds 5 --screen-width 640 --screen-height 360 --screenshot " + path);
  if (skipped) GTEST_SKIP() << skipReason;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("Playing in testlevel"), std::string::npos) << "a single-player match\n" << run.output;
  // Without a sound card the fallback is one line, not ALSA's account of every step.
  EXPECT_EQ(run.output.find("ALSA lib"), std::string::npos) << run.output;
  Image image;
  std::string error;
  ASSERT_TRUE(Image::LoadPng(path, image, error)) << error;
  // The held pistol and the sleeve of the hand holding it sit low on the right.
  ExpectSkyAboveGrassBelow(image, false);
  const JacketPixels jacket = CountJacket(image, 0.55f, 0.6f, 0.85f, 1);
  EXPECT_EQ(jacket.outside, 0) << "the body is hidden from inside its head";
  EXPECT_GT(jacket.inside, 0) << "the hand holding the starting pistol shows";
}

TEST_F(RenderTest, TheThirdPersonViewShowsTheCharacterOverItsShoulder) {
  const std::string path = shots + "/testlevel-third-person.png";
  std::filesystem::remove(path);
  const ProgramRun run = Windowed("--view third --frame-time 0.0166667 --seconds 5 --screen-width 640 --screen-height 360 --screenshot " + path);
  if (skipped) GTEST_SKIP() << skipReason;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Image image;
  std::string error;
  ASSERT_TRUE(Image::LoadPng(path, image, error)) << error;
  ExpectSkyAboveGrassBelow(image, false);
  // Beside the middle of the lower half, on the shoulder's side, and nowhere else.
  const JacketPixels jacket = CountJacket(image, 0.05f, 0.3f, 0.6f, 1);
  EXPECT_GT(jacket.inside, 2000) << "the character stands in the lower half";
  EXPECT_EQ(jacket.outside, 0);
}

TEST_F(RenderTest, TheFreeViewLooksDownOnTheCharacter) {
  const std::string path = shots + "/testlevel-free-view.png";
  std::filesystem::remove(path);
  const ProgramRun run = Windowed("--view free --frame-time 0.0166667 --seconds 5 --screen-width 640 --screen-height 360 --screenshot " + path);
  if (skipped) GTEST_SKIP() << skipReason;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Image image;
  std::string error;
  ASSERT_TRUE(Image::LoadPng(path, image, error)) << error;
  // From above and behind: the ground fills the lower half, the character stands in the middle.
  ExpectSkyAboveGrassBelow(image);
  int grass = 0;
  const Color ground = ColorOf(Component(Asset("scenes/testlevel.json"), "Ground", "MeshRenderer"), "color");
  for (int x = 0; x < image.width; x += 8) grass += SameShares(image.At(x, image.height / 2), ground, 0.04f);
  EXPECT_GT(grass, image.width / 8 / 2) << "the middle row is mostly grass, seen from above";
  const JacketPixels jacket = CountJacket(image, 3.0f / 8, 1.0f / 4, 5.0f / 8, 3.0f / 4);
  EXPECT_GT(jacket.inside, 100) << "the character near the centre";
  EXPECT_EQ(jacket.outside, 0);
}

TEST_F(RenderTest, TheDebugCameraFollowsTheCharacterFromBehind) {
  const std::string path = shots + "/testlevel-behind-survivor.png";
  std::filesystem::remove(path);
  // Three and a half metres behind the character and a little above its head, looking slightly
  // down: the sky fills the top of the picture, the grass the bottom, the character the middle.
  // The own view stays first person: its hidden body is for looking out of the head only.
  const ProgramRun run = Windowed("--host --level 3 --port 0 --frame-time 0.0166667 --seconds 5 --screen-width 640 --screen-height 360"
                                  " --camera-follow Player --camera-at 0,2.2,-3.5,0,12 --screenshot " + path);
  if (skipped) GTEST_SKIP() << skipReason;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("Playing in testlevel"), std::string::npos) << "the character was spawned\n" << run.output;
  ASSERT_NE(run.output.find("Screenshot saved to " + path), std::string::npos) << run.output;

  Image image;
  std::string error;
  ASSERT_TRUE(Image::LoadPng(path, image, error)) << error;
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 360);
  ExpectSkyAboveGrassBelow(image);
  // The jacket's colour is in the middle of the picture, and nowhere near the edges.
  const JacketPixels jacket = CountJacket(image, 3.0f / 8, 1.0f / 4, 5.0f / 8, 3.0f / 4);
  EXPECT_GT(jacket.inside, 300) << "the character's jacket near the centre";
  EXPECT_EQ(jacket.outside, 0) << "nothing else in the level wears it";
}

// Pixels of an albedo's shares inside a box (fractions of the picture: left, top, right, bottom).
int CountShares(const Image& image, const Color& albedo, float tolerance, float left, float top, float right,
                float bottom) {
  int count = 0;
  for (int y = static_cast<int>(top * image.height); y < static_cast<int>(bottom * image.height); ++y)
    for (int x = static_cast<int>(left * image.width); x < static_cast<int>(right * image.width); ++x)
      count += SameShares(image.At(x, y), albedo, tolerance);
  return count;
}

TEST_F(RenderTest, AHelmetAndARiflePickedUpWithTheKeysShowOnTheHeadAndInTheHands) {
  // A single player starts on the first spawn point, facing the level's pickups: the rifle
  // lies nearest, the helmet next, the rounds after them and nothing else within reach. E takes
  // the nearest each time, pressed more often than needed; frames are fixed, so a loaded machine
  // plays the same frames. The rifle goes into the hands, the helmet onto the head.
  const std::string path = shots + "/testlevel-helmet-and-rifle.png";
  std::filesystem::remove(path);
  const ProgramRun run = Windowed("--view third --frame-time 0.0166667 --seconds 7 --screen-width 1280 --screen-height 720"
                                  " --press E@2,E@2.5,E@3,E@3.5,E@4,E@4.5,E@5,E@5.5,E@6 --screenshot " + path);
  if (skipped) GTEST_SKIP() << skipReason;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  Image image;
  std::string error;
  ASSERT_TRUE(Image::LoadPng(path, image, error)) << error;
  ExpectSkyAboveGrassBelow(image, false);

  const Color helmet = ColorOf(Component(Asset("templates/items/models/helmet_2.json"), "Dome", "MeshRenderer"), "color");
  const Color wood =
      ColorOf(Component(Asset("templates/items/models/rifle_assault.json"), "Handguard", "MeshRenderer"), "color");
  // The head stands above the jacket, left of the middle; the hands hang at the jacket's lower
  // right, and the rifle lay on the grass below them before it was taken.
  EXPECT_GT(CountShares(image, helmet, 0.03f, 0.15f, 0.3f, 0.35f, 0.5f), 2000) << "the helmet on the head";
  EXPECT_GT(CountShares(image, wood, 0.03f, 0.25f, 0.6f, 0.45f, 0.78f), 200) << "the rifle's wood in the hands";
  EXPECT_EQ(CountShares(image, wood, 0.03f, 0.2f, 0.8f, 0.45f, 1), 0) << "no rifle left on the ground";
  const JacketPixels jacket = CountJacket(image, 0.05f, 0.3f, 0.6f, 1);
  EXPECT_GT(jacket.inside, 20000) << "the character stands in the lower left half";
}

// Pixels of a muzzle flash's orange glow (not the ramps' sand, the wood or the jacket's red) in a
// box given in fractions of the picture; by default where the first-person muzzle is.
int FlashPixels(const Image& image, float left = 0.5f, float top = 0.5f, float right = 0.7f, float bottom = 0.75f) {
  int count = 0;
  for (int y = static_cast<int>(top * image.height); y < static_cast<int>(bottom * image.height); ++y)
    for (int x = static_cast<int>(left * image.width); x < static_cast<int>(right * image.width); ++x) {
      const Color32 p = image.At(x, y);
      count += p.r > 200 && p.g > 90 && p.g < 215 && p.b < 140 && p.r - p.b > 100;
    }
  return count;
}

TEST_F(RenderTest, TheFirstPersonRifleFiringShowsItsMuzzleFlash) {
  Image fired, held;
  ShootTheRifle("first", "", fired, held);
  if (skipped) GTEST_SKIP() << skipReason;
  if (HasFatalFailure()) return;
  const Color wood =
      ColorOf(Component(Asset("templates/items/models/rifle_assault.json"), "Handguard", "MeshRenderer"), "color");
  EXPECT_GT(CountShares(held, wood, 0.03f, 0.5f, 0.55f, 0.8f, 1), 200) << "the rifle in the hands";
  EXPECT_GT(FlashPixels(fired), FlashPixels(held) + 150) << "the flash at the muzzle";
}

TEST_F(RenderTest, TheThirdPersonRifleFiringFlashesAtTheMuzzleInTheCharactersHands) {
  Image fired, held;
  ShootTheRifle("third", "-third", fired, held);
  if (skipped) GTEST_SKIP() << skipReason;
  if (HasFatalFailure()) return;
  // Over the right shoulder the rifle hangs at the jacket's lower right, its muzzle ahead of it;
  // the flash leaves that muzzle, not the hidden first-person gun's near the head.
  const Color wood =
      ColorOf(Component(Asset("templates/items/models/rifle_assault.json"), "Handguard", "MeshRenderer"), "color");
  EXPECT_GT(CountShares(held, wood, 0.03f, 0.27f, 0.62f, 0.4f, 0.8f), 200) << "the rifle in the hands";
  EXPECT_GT(FlashPixels(fired, 0.33f, 0.6f, 0.42f, 0.72f), FlashPixels(held, 0.33f, 0.6f, 0.42f, 0.72f) + 100)
      << "the flash at the rifle's muzzle";
  EXPECT_EQ(FlashPixels(fired, 0.3f, 0.5f, 0.4f, 0.6f), 0) << "none by the head";
}

// White text pixels (the labels' colour) in a box given in fractions of the picture.
int TextPixels(const Image& image, float left, float top, float right, float bottom) {
  int count = 0;
  for (int y = static_cast<int>(top * image.height); y < static_cast<int>(bottom * image.height); ++y)
    for (int x = static_cast<int>(left * image.width); x < static_cast<int>(right * image.width); ++x) {
      const Color32 p = image.At(x, y);
      count += p.r > 240 && p.g > 240 && p.b > 240;
    }
  return count;
}

TEST_F(RenderTest, TheLogOverlayIsOnTheScreenshotWithTheInterface) {
  // Without --seconds or --frames the shot is taken after a default time, and the program says so.
  const std::string withLog = shots + "/testlevel-log-overlay.png";
  std::filesystem::remove(withLog);
  const ProgramRun run =
      Windowed("--log-overlay --screenshot-ui --screen-width 640 --screen-height 360 --screenshot " + withLog);
  if (skipped) GTEST_SKIP() << skipReason;
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Debug Renderer enabled."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("The screenshot is taken after 5 s"), std::string::npos) << run.output;

  const std::string without = shots + "/testlevel-interface-only.png";
  std::filesystem::remove(without);
  const ProgramRun plain =
      Windowed("--screenshot-ui --seconds 5 --screen-width 640 --screen-height 360 --screenshot " + without);
  ASSERT_EQ(plain.exitCode, 0) << plain.output;

  Image log, interface;
  std::string error;
  ASSERT_TRUE(Image::LoadPng(withLog, log, error)) << error;
  ASSERT_TRUE(Image::LoadPng(without, interface, error)) << error;
  // The log's lines run across the upper left, right of the game's own narrow server column.
  EXPECT_GT(TextPixels(log, 0.2f, 0, 0.5f, 0.5f), 500) << "the log's text";
  EXPECT_EQ(TextPixels(interface, 0.2f, 0, 0.5f, 0.5f), 0) << "nothing there without the overlay";
}

TEST_F(RenderTest, WindowFlagsThatCannotWorkAreRefusedWithTheReason) {
  struct Case {
    const char* flags;
    const char* reason;
  };
  const Case cases[] = {
      {"--headless --screenshot shot.png", "excludes"},
      {"--headless --fullscreen", "excludes"},
      {"--headless --menu", "excludes"},
      {"--headless --log-overlay", "excludes"},
      {"--view sideways", "--view"},
      {"--vsync sometimes", "--vsync"},
      {"--camera-at 1,2,3", "X,Y,Z,YAW,PITCH"},
      {"--camera-at 1,2,3,4,five", "X,Y,Z,YAW,PITCH"},
      {"--camera-follow Player", "--camera-at"},
      {"--press E", "KEY@SECONDS"},
      {"--press Q@1,Nokey@2", "KEY@SECONDS"},
      {"--press E@-1", "KEY@SECONDS"},
      {"--press E@2,", "KEY@SECONDS"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Corvel("", std::string(c.flags) + " --frames 1 --data-dir " + dataDir);
    EXPECT_NE(run.exitCode, 0) << c.flags;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.flags << "\n" << run.output;
  }
}

TEST_F(RenderTest, WithoutADisplayTheGameSaysSoAndStops) {
  const ProgramRun run = Corvel("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--seconds 1 --data-dir " + dataDir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Cannot open the game window: no display"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--headless"), std::string::npos) << "names the way out\n" << run.output;
  EXPECT_EQ(run.output.find("Scene loaded"), std::string::npos) << "stops before the game starts";
}

}  // namespace
}  // namespace corvel::test
