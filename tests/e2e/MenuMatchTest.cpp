// Matches started from the menu's pages in a window, worked with the mouse and the keyboard's
// text as a player would: the saved-character screen, the looks and the level list pictured in
// both languages (build/tests/menu/), a match alone on the test level that has bots, and two
// programs at once: one hosts on the local network and the other joins by address, both play
// and the player quits to the menu; one hosts a private internet room at a real match-maker and
// the other finds it in the room list and joins it with the password.
// The two-program runs go at the wall clock's pace (no fixed frame time), so that each program's
// timed clicks meet the other's.

#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "support/MatchMakerProcess.h"
#include "support/ProgramRun.h"
#include "support/SilentPort.h"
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
constexpr const char* kHostLan = "925,298";
constexpr const char* kFindGames = "925,488";
constexpr const char* kConnection = "925,582";
// The connection page: its join and internet-host buttons, and the password field.
constexpr const char* kJoin = "252,635";
constexpr const char* kHostOnline = "1040,635";
constexpr const char* kPasswordField = "720,392";
// The room list's first row, and the password box's field and OK.
constexpr const char* kFirstRoom = "640,185";
constexpr const char* kAskedPassword = "640,348";
constexpr const char* kPasswordOk = "502,445";
// The lobby's start (host) or ready (player) button.
constexpr const char* kStartOrReady = "877,602";
// In a match: the pause button, the house card the pause brings up, and the pause screen's home.
constexpr const char* kPause = "1210,65";
constexpr const char* kCloseCard = "960,190";
constexpr const char* kHome = "640,520";

// A character named `name`, made on the first page, and the start page opened with it.
std::string MakeCharacter(const std::string& name) {
  return Str("--type ", name, "@4 --click ", kMoreWays, "@3,", kNameField, "@3.6,", kCreate, "@4.4,", kPlayCharacter,
             "@5,");
}

// Runs in one language (English unless a test sets another).
class MenuRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-menu-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    shots = std::string(CORVEL_TEST_BINARY_DIR) + "/menu";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }

  std::string Shot(const std::string& step) const { return shots + "/" + language + "-" + step + ".png"; }

  // A run from the title in this test's language and data folder (or `data` under it), `seconds`
  // long, pictured at its end.
  ProgramRun Run(const std::string& step, double seconds, const std::string& input, const std::string& data = "",
                 bool fixedFrames = true) {
    const std::string args =
        Str("--scene title --language ", language, " --seed 1 --data-dir ", dataDir, "/", data,
            fixedFrames ? " --frame-time 0.0166667" : "", " --screen-width 1280 --screen-height 720 --seconds ", seconds,
            " ", input, " --screenshot-ui --screenshot ", Shot(step));
    return RunProgram(*WindowPrefix(CORVEL_CORVEL_EXE), CORVEL_CORVEL_EXE, args);
  }
  // Two runs at once on the wall clock, each with a data folder of its own.
  std::pair<ProgramRun, ProgramRun> RunTwo(const std::string& stepA, double secondsA, const std::string& inputA,
                                           const std::string& stepB, double secondsB, const std::string& inputB) {
    auto a = std::async(std::launch::async, [&] { return Run(stepA, secondsA, inputA, "a", false); });
    auto b = std::async(std::launch::async, [&] { return Run(stepB, secondsB, inputB, "b", false); });
    return {a.get(), b.get()};
  }

  std::string SavedName() {
    auto store = PreferenceStore::Open(dataDir + "/preferences.db");
    const std::string list = store->GetString("CHARACTERS");
    return list.size() > 1 ? store->GetString("CHARACTER_" + list.substr(1)) : "";
  }

  std::string language = "en";
  std::string dataDir;
  std::string shots;
};

// The same in each language.
class MenuMatchTest : public MenuRunTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    language = GetParam();
    MenuRunTest::SetUp();
  }
};

#define SKIP_WITHOUT_WINDOW()                        \
  if (!WindowPrefix(CORVEL_CORVEL_EXE))              \
  GTEST_SKIP() << "no OpenGL context on this machine"

TEST_P(MenuMatchTest, ACharacterMadeInTheMenuPlaysAloneAgainstBots) {
  SKIP_WITHOUT_WINDOW();
  ProgramRun empty = Run("home-empty", 4, Str("--click ", kMoreWays, "@3"));
  ASSERT_EQ(empty.exitCode, 0) << empty.output;
  EXPECT_EQ(Count(empty.output, "[Error]"), 0) << empty.output;

  const std::string name = language == "zh" ? "米拉" : "Mira";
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

TEST_P(MenuMatchTest, AHostOnTheLocalNetworkAndAPlayerJoiningByAddressMeetInTheLobby) {
  SKIP_WITHOUT_WINDOW();
  const int port = FreeUdpPort();
  ASSERT_NE(port, 0);
  const auto [host, player] =
      RunTwo("lobby-host", 12, Str("--port ", port, " ", MakeCharacter("Ana"), kHostLan, "@6"), "lobby-player", 12,
             Str("--port ", port, " ", MakeCharacter("Ben"), kConnection, "@5.6,", kJoin, "@8,", kStartOrReady, "@10"));
  ASSERT_EQ(host.exitCode, 0) << host.output;
  ASSERT_EQ(player.exitCode, 0) << player.output;
  EXPECT_EQ(Count(host.output, "Menu select > Host Game"), 1) << host.output;
  EXPECT_EQ(Count(player.output, "Menu select > Connect Game"), 1) << player.output;
  EXPECT_EQ(Count(player.output, Str("Connecting to IP : 127.0.0.1")), 1) << player.output;
  EXPECT_EQ(Count(host.output, "On Lobby server create lobby player"), 2) << "a row each\n" << host.output;
}

// The whole way: the host starts once the player is ready, both play the test level, and the
// player leaves through the pause screen for its own menu while the host plays on. (A joined
// player's pointer is free in the match, so the pause button takes the click without Escape.)
TEST_F(MenuRunTest, ALocalNetworkMatchFromTwoMenusIsPlayedAndLeft) {
  SKIP_WITHOUT_WINDOW();
  const int port = FreeUdpPort();
  ASSERT_NE(port, 0);
  const auto [host, player] = RunTwo(
      "lan-host", 34,
      Str("--port ", port, " ", MakeCharacter("Ana"), kChangeLevel, "@5.6,", kTestLevel, "@6.2,", kHostLan, "@6.8,",
          kStartOrReady, "@15"),
      "lan-player", 32,
      Str("--port ", port, " ", MakeCharacter("Ben"), kConnection, "@5.6,", kJoin, "@9,",
          kStartOrReady, "@11,", kPause, "@25.5,", kCloseCard, "@26.2,", kHome, "@27"));
  ASSERT_EQ(host.exitCode, 0) << host.output;
  ASSERT_EQ(player.exitCode, 0) << player.output;
  EXPECT_EQ(Count(host.output, "Scene loaded: testlevel"), 1) << host.output;
  EXPECT_EQ(Count(player.output, "Scene loaded: testlevel"), 1) << player.output;
  EXPECT_EQ(Count(player.output, "Scene loaded: mainmenu"), 2) << "back in its menu\n" << player.output;
  EXPECT_EQ(Count(host.output, "Scene loaded: mainmenu"), 1) << "the host plays on\n" << host.output;
  EXPECT_EQ(Count(host.output, "on server disconnected"), 1) << host.output << "\n---- player ----\n" << player.output;
}

TEST_F(MenuRunTest, APrivateInternetRoomIsFoundInTheRoomListAndJoinedWithItsPassword) {
  SKIP_WITHOUT_WINDOW();
  MatchMakerProcess service;
  ASSERT_TRUE(service.Start());
  const std::string relay = Str("--matchmaker 127.0.0.1:", service.Port(), " ");
  const auto [host, player] = RunTwo(
      "online-host", 28,
      Str(relay, "--type sesame@7.8 ", MakeCharacter("Ana"), kChangeLevel, "@5.6,", kTestLevel, "@6.2,", kConnection,
          "@6.8,", kPasswordField, "@7.4,", kHostOnline, "@8.6,", kStartOrReady, "@17"),
      "online-player", 28,
      Str(relay, "--type sesame@14.4 ", MakeCharacter("Ben"), kFindGames, "@11,", kFirstRoom, "@13,", kAskedPassword,
          "@14,", kPasswordOk, "@15,", kStartOrReady, "@16"));
  ASSERT_EQ(host.exitCode, 0) << host.output;
  ASSERT_EQ(player.exitCode, 0) << player.output;
  EXPECT_EQ(Count(host.output, "Menu select > Host Game Online"), 1) << host.output;
  EXPECT_EQ(Count(host.output, "On Match created!! True"), 1) << host.output;
  EXPECT_EQ(Count(player.output, "(Private)True"), 1) << "listed as private\n" << player.output;
  EXPECT_EQ(Count(player.output, "Need password"), 1) << player.output;
  EXPECT_EQ(Count(player.output, "Connecting success True"), 1) << player.output;
  EXPECT_EQ(Count(host.output, "Scene loaded: testlevel"), 1) << host.output;
  EXPECT_EQ(Count(player.output, "Scene loaded: testlevel"), 1) << player.output;
  EXPECT_EQ(Count(host.output + player.output, "sesame"), 0) << "the password is never logged";
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuMatchTest, ::testing::Values("zh", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace corvel::test
