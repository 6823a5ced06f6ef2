// The game's screens in a window, worked with the mouse (--click) as a player would: the title's
// bar leads to the menu; the settings sliders move the volumes and a restarted program shows them
// kept; the exit question answered no and yes; a match from the menu, paused, and left for the
// menu again; brawns for a rewarded video from the "+" by the stamina counter. Each step is
// pictured in Chinese and in English (build/tests/screens/) and checked at the pixels a player
// would look at.
// Renders through SDL's offscreen driver, or under Xvfb when that fails; skips only when neither
// can make an OpenGL context.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/render/Image.h"

namespace corvel::test {
namespace {

ProgramRun Corvel(const std::string& prefix, const std::string& args) {
  return RunProgram(prefix, CORVEL_CORVEL_EXE, args);
}


// Window pixels (1280 × 720, the canvas at 1.25 pixels a unit) of what the steps press.
constexpr const char* kSettings = "1100,645";
constexpr const char* kExit = "1205,645";
constexpr const char* kSandbox = "1035,445";
constexpr const char* kPause = "1210,65";
constexpr const char* kHome = "640,520";
// The close button of the desktop host's house card, which a pause brings up as a phone's host
// shows an interstitial.
constexpr const char* kCloseCard = "960,190";
constexpr const char* kNo = "777,440";
constexpr const char* kYes = "502,440";
// The "+" by the stamina counter, and the brawn screen's free button.
constexpr const char* kBrawnPlus = "1222,57";
constexpr const char* kFree = "640,520";
// The music and sound sliders' row and their track, left to right.
constexpr int kMusicRow = 295, kSoundRow = 400;
constexpr float kTrackLeft = 527.5f, kTrackWidth = 375;
// The menu's first play button, the exit question's yes and the pause screen's resume: the warm
// accent, each.
struct Spot {
  int x, y;
};
// (Left of their labels, which are white.)
constexpr Spot kPlayButton{885, 335}, kYesButton{415, 440}, kResumeButton{485, 310}, kFreeButton{485, 535};

bool Warm(const Image& image, Spot at) {
  const Color32 p = image.At(at.x, at.y);
  return p.r > 170 && p.r > p.g + 50 && p.g > p.b + 30;
}

// Where the slider handle's white middle is along a row, or -1.
float HandleX(const Image& image, int row) {
  int sum = 0, n = 0;
  for (int x = static_cast<int>(kTrackLeft) - 20; x < static_cast<int>(kTrackLeft + kTrackWidth) + 20; ++x) {
    const Color32 p = image.At(x, row);
    if (p.r > 235 && p.g > 235 && p.b > 235) {
      sum += x;
      ++n;
    }
  }
  return n > 0 ? static_cast<float>(sum) / static_cast<float>(n) : -1.0f;
}

class ScreensFlowTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-screens-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    shots = std::string(CORVEL_TEST_BINARY_DIR) + "/screens";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }

  std::string Shot(const std::string& step) const { return shots + "/" + GetParam() + "-" + step + ".png"; }

  // A run from the title in this test's language and data folder, `seconds` long, pictured at
  // its end; offscreen first, then under Xvfb. Sets `skipped` when neither gives a context.
  ProgramRun Run(const std::string& step, double seconds, const std::string& input) {
    const std::string args = std::string("--scene title --language ") + GetParam() + " --seed 1 --data-dir " + dataDir +
                             " --frame-time 0.0166667 --screen-width 1280 --screen-height 720 --seconds " +
                             std::to_string(seconds) + " " + input + " --screenshot " + Shot(step);
    ProgramRun run = Corvel("SDL_VIDEODRIVER=offscreen", args);
    if (run.output.find("Cannot open the game window") != std::string::npos &&
        std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
      run = Corvel("env -u SDL_VIDEODRIVER xvfb-run -a -s \"-screen 0 1280x720x24\"", args);
    if (run.output.find("Cannot open the game window") != std::string::npos) skipped = true;
    return run;
  }
  Image Picture(const std::string& step) {
    Image image;
    std::string error;
    EXPECT_TRUE(Image::LoadPng(Shot(step), image, error)) << error;
    return image;
  }

  std::string dataDir;
  std::string shots;
  bool skipped = false;
};

#define RUN_OR_SKIP(var, ...)                                   \
  ProgramRun var = Run(__VA_ARGS__);                            \
  if (skipped) GTEST_SKIP() << "no OpenGL context:\n" << var.output; \
  ASSERT_EQ(var.exitCode, 0) << var.output

TEST_P(ScreensFlowTest, TheTitleLeadsToTheMenu) {
  RUN_OR_SKIP(title, "title", 0.6, "");
  EXPECT_EQ(Count(title.output, "Scene loaded: mainmenu"), 0) << "the bar is still filling";
  EXPECT_FALSE(Warm(Picture("title"), kPlayButton));

  RUN_OR_SKIP(menu, "menu", 3.5, "");
  EXPECT_EQ(Count(menu.output, "Scene loaded: mainmenu"), 1) << menu.output;
  EXPECT_TRUE(Warm(Picture("menu"), kPlayButton));
  EXPECT_EQ(Count(menu.output, "[Error]"), 0) << menu.output;
}

TEST_P(ScreensFlowTest, TheVolumesSetWithTheSlidersAreKeptForTheNextRun) {
  const std::string music = std::to_string(static_cast<int>(kTrackLeft + 0.3f * kTrackWidth)) + "," +
                            std::to_string(kMusicRow);
  auto at = [](float value, int row) {
    return std::to_string(static_cast<int>(kTrackLeft + value * kTrackWidth)) + "," + std::to_string(row);
  };
  // The sound handle is dragged from 0.4 to 0.6.
  const std::string sound = at(0.4f, kSoundRow) + ">" + at(0.6f, kSoundRow);
  RUN_OR_SKIP(moved, "settings", 5.5,
              Str("--click ", kSettings, "@3,", music, "@4 --drag '", sound, "@4.5'"));
  const Image first = Picture("settings");
  EXPECT_NEAR(HandleX(first, kMusicRow), kTrackLeft + 0.3f * kTrackWidth, 4);
  EXPECT_NEAR(HandleX(first, kSoundRow), kTrackLeft + 0.6f * kTrackWidth, 4);
  {
    auto store = PreferenceStore::Open(dataDir + "/preferences.db");
    EXPECT_NEAR(store->GetFloat("GameMusicValue", -1), 0.3f, 0.01f);
    EXPECT_NEAR(store->GetFloat("GameSoundValue", -1), 0.6f, 0.01f);
  }

  RUN_OR_SKIP(kept, "settings-kept", 4.5, Str("--click ", kSettings, "@3"));
  const Image second = Picture("settings-kept");
  EXPECT_NEAR(HandleX(second, kMusicRow), HandleX(first, kMusicRow), 1.5f);
  EXPECT_NEAR(HandleX(second, kSoundRow), HandleX(first, kSoundRow), 1.5f);
}

TEST_P(ScreensFlowTest, TheExitQuestionAnsweredNoStaysAndYesAsksTheHostToQuit) {
  RUN_OR_SKIP(asked, "exit", 4, Str("--click ", kExit, "@3"));
  EXPECT_TRUE(Warm(Picture("exit"), kYesButton));

  RUN_OR_SKIP(no, "exit-no", 5.5, Str("--click ", kExit, "@3,", kNo, "@4.2 --log-level debug"));
  const Image afterNo = Picture("exit-no");
  EXPECT_FALSE(Warm(afterNo, kYesButton)) << "the question has gone";
  EXPECT_TRUE(Warm(afterNo, kPlayButton)) << "the menu is back";
  EXPECT_EQ(Count(no.output, "ADShowQuit"), 0);

  RUN_OR_SKIP(yes, "exit-yes", 5, Str("--click ", kExit, "@3,", kYes, "@4.2 --log-level debug"));
  EXPECT_EQ(Count(yes.output, "ADShowQuit"), 1) << yes.output;
}

TEST_P(ScreensFlowTest, AMatchFromTheMenuPausesAndGoesHome) {
  const std::string play = Str("--click ", kSandbox, "@2.5");
  RUN_OR_SKIP(loading, "loading", 3, play);
  EXPECT_FALSE(Warm(Picture("loading"), kPlayButton)) << "the menu made way for the loading bar";

  // Escape frees the pointer the match took; the pause button stops the game, and the host's
  // interstitial card that comes with it is closed.
  const std::string pause = Str("--click ", kSandbox, "@2.5,", kPause, "@8.5,", kCloseCard, "@9.2 --press Escape@8");
  RUN_OR_SKIP(paused, "pause", 10, pause);
  EXPECT_EQ(Count(paused.output, "Scene loaded: sandbox"), 1) << paused.output;
  EXPECT_TRUE(Warm(Picture("pause"), kResumeButton));

  RUN_OR_SKIP(home, "home", 12.5,
              Str("--click ", kSandbox, "@2.5,", kPause, "@8.5,", kCloseCard, "@9.2,", kHome, "@10 --press Escape@8"));
  EXPECT_EQ(Count(home.output, "Scene loaded: mainmenu"), 2) << home.output;
  EXPECT_TRUE(Warm(Picture("home"), kPlayButton));
}

// A first run holds 10 brawns; the video for two more plays on the desktop host's card, which
// completes after its countdown, and the counter shows 12/10.
TEST_P(ScreensFlowTest, TheStaminaPlusLeadsToAVideoForTwoBrawns) {
  RUN_OR_SKIP(offer, "brawns-offer", 4, Str("--click ", kBrawnPlus, "@3 --screenshot-ui"));
  EXPECT_TRUE(Warm(Picture("brawns-offer"), kFreeButton)) << "the free button is up";

  RUN_OR_SKIP(video, "brawns-video", 5.5, Str("--click ", kBrawnPlus, "@3,", kFree, "@4 --screenshot-ui"));

  RUN_OR_SKIP(paid, "brawns-paid", 9,
              Str("--click ", kBrawnPlus, "@3,", kFree, "@4 --screenshot-ui --log-level debug"));
  EXPECT_EQ(Count(paid.output, "TestADShowVideo"), 1) << paid.output;
  EXPECT_EQ(Count(paid.output, "[Error]"), 0) << paid.output;
  EXPECT_FALSE(Warm(Picture("brawns-paid"), kFreeButton)) << "the screen closed after paying";
  auto store = PreferenceStore::Open(dataDir + "/preferences.db");
  EXPECT_EQ(store->GetInt("VoxaroBrawns", -1), 12);
  EXPECT_EQ(store->GetInt("FirstVoxaroValue"), 1);
}

// A gesture that does not parse is refused by name before any window opens.
TEST(PointerFlagsTest, MalformedGesturesAreRefusedClearly) {
  const struct {
    const char* flag;
    const char* value;
  } cases[] = {{"--click", "640@2"}, {"--click", "640,360@"}, {"--click", "640,360@2,"}, {"--click", "a,b@1"},
               {"--click", "640,360@-1"}, {"--drag", "1,2>3@1"}, {"--drag", "1,2@1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(Str(c.flag, " ", c.value));
    const ProgramRun run = Corvel("SDL_VIDEODRIVER=dummy", Str(c.flag, " '", c.value, "' --menu"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find(c.flag), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Window"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensFlowTest, ::testing::Values("zh", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace corvel::test
