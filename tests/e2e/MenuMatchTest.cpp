// Matches started from the menu's pages in a window, worked with the mouse and the keyboard's
// text as a player would: the saved-character screen, the looks and the level list pictured in
// both languages (build/tests/menu/), and a match alone on the test level that has bots.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/WindowedRun.h"

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/render/Image.h"

namespace corvel::test {
namespace {

// Window pixels (1280 × 720, the canvas at 1.25 pixels a unit) of what the steps press.
constexpr const char* kMoreWays = "1035,545";
constexpr const char* kNameField = "211,560";
constexpr const char* kCreate = "449,560";
constexpr const char* kChooseLook = "167,637";
constexpr const char* kPlayCharacter = "1012,632";
constexpr const char* kChangeLevel = "322,620";
constexpr const char* kTestLevel = "640,604";
constexpr const char* kPlayAlone = "925,202";

class MenuMatchTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-menu-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    shots = std::string(CORVEL_TEST_BINARY_DIR) + "/menu";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }

  std::string Shot(const std::string& step) const { return shots + "/" + GetParam() + "-" + step + ".png"; }

  // A run from the title in this test's language and data folder, `seconds` long, pictured at
  // its end.
  ProgramRun Run(const std::string& step, double seconds, const std::string& input) {
    const std::string args = Str("--scene title --language ", GetParam(), " --seed 1 --data-dir ", dataDir,
                                 " --frame-time 0.0166667 --screen-width 1280 --screen-height 720 --seconds ", seconds,
                                 " ", input, " --screenshot-ui --screenshot ", Shot(step));
    return RunProgram(*WindowPrefix(CORVEL_CORVEL_EXE), CORVEL_CORVEL_EXE, args);
  }

  std::string SavedName() {
    auto store = PreferenceStore::Open(dataDir + "/preferences.db");
    const std::string list = store->GetString("CHARACTERS");
    return list.size() > 1 ? store->GetString("CHARACTER_" + list.substr(1)) : "";
  }

  std::string dataDir;
  std::string shots;
};

#define SKIP_WITHOUT_WINDOW()                        \
  if (!WindowPrefix(CORVEL_CORVEL_EXE))              \
  GTEST_SKIP() << "no OpenGL context on this machine"

TEST_P(MenuMatchTest, ACharacterMadeInTheMenuPlaysAloneAgainstBots) {
  SKIP_WITHOUT_WINDOW();
  ProgramRun empty = Run("home-empty", 4, Str("--click ", kMoreWays, "@3"));
  ASSERT_EQ(empty.exitCode, 0) << empty.output;
  EXPECT_EQ(Count(empty.output, "[Error]"), 0) << empty.output;

  const std::string name = std::string(GetParam()) == "zh" ? "米拉" : "Mira";
  ProgramRun made = Run("home", 5.5, Str("--click ", kMoreWays, "@3,", kNameField, "@3.6,", kCreate, "@4.4 --type ",
                                         name, "@4"));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  EXPECT_EQ(SavedName(), name) << made.output;

  // The character is kept: the next run finds it and goes on from it.
  ProgramRun looks = Run("looks", 4.5, Str("--click ", kMoreWays, "@3,", kChooseLook, "@3.6"));
  ASSERT_EQ(looks.exitCode, 0) << looks.output;
  ProgramRun levels = Run("levels", 5, Str("--click ", kMoreWays, "@3,", kPlayCharacter, "@3.6,", kChangeLevel, "@4.2"));
  ASSERT_EQ(levels.exitCode, 0) << levels.output;

  ProgramRun match = Run("alone", 12,
                         Str("--log-level debug --click ", kMoreWays, "@3,", kPlayCharacter, "@3.6,", kChangeLevel,
                             "@4.2,", kTestLevel, "@4.8,", kPlayAlone, "@5.4"));
  ASSERT_EQ(match.exitCode, 0) << match.output;
  EXPECT_EQ(Count(match.output, "Menu select > Single Game"), 1) << match.output;
  EXPECT_EQ(Count(match.output, "Scene loaded: testlevel"), 1) << match.output;
  EXPECT_GE(Count(match.output, "] Spawned "), 1) << "the match has bots\n" << match.output;
  EXPECT_EQ(Count(match.output, "[Error]"), 0) << match.output;
  auto store = PreferenceStore::Open(dataDir + "/preferences.db");
  EXPECT_EQ(store->GetInt("StartScene", -1), 3) << "the chosen level is remembered";
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuMatchTest, ::testing::Values("zh", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace corvel::test
