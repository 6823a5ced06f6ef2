// Two windowed programs on 127.0.0.1 with their screens: a host waiting in its lobby and a player
// who joins it. The player's picture shows both rows and the ready button; the host's, taken after
// the player has gone, its own row and the start button. Pictured in Chinese and in English
// (build/tests/screens/) and checked at the pixels a player would look at.
// Renders through SDL's offscreen driver, or under Xvfb when that fails; skips only when neither
// can make an OpenGL context.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/SilentPort.h"
#include "support/WindowedRun.h"

#include "support/ProgramRun.h"

#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace corvel::test {
namespace {

// Window pixels (1280 x 720, the canvas at 1.25 pixels a unit). The lobby's panel is 640 x 476
// units in the middle; its rows start 96 units below its top, 43 apart.
constexpr int kStartOrReadyX = 787, kStartOrReadyY = 602;  // left of the button's label
constexpr int kRowX = 300;                                // left of the names
constexpr int kPanelX = 265;                              // the panel left of the rows
constexpr int kRowY[] = {207, 261, 315};                  // the middles of rows 1 to 3

bool Warm(const Image& image, int x, int y) {
  const Color32 p = image.At(x, y);
  return p.r > 170 && p.r > p.g + 50 && p.g > p.b + 30;
}

int Brightness(const Image& image, int x, int y) {
  const Color32 p = image.At(x, y);
  return p.r + p.g + p.b;
}

// A row's background (the own row's is tinted) stands out from the panel around it.
bool RowAt(const Image& image, int y) {
  const Color32 row = image.At(kRowX, y), panel = image.At(kPanelX, y);
  return std::abs(row.r - panel.r) + std::abs(row.g - panel.g) + std::abs(row.b - panel.b) > 15;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LobbyScreensRunTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-lobby-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    work = pattern;
    shots = std::string(CORVEL_TEST_BINARY_DIR) + "/screens";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override { std::filesystem::remove_all(work); }

  std::string Shot(const std::string& who) const { return shots + "/" + GetParam() + "-lobby-" + who + ".png"; }
  std::string Args(const std::string& who, double seconds, const std::string& session) const {
    return session + " --screens --language " + GetParam() + " --seed 1 --data-dir " + work + "/" + who +
           " --screen-width 1280 --screen-height 720 --seconds " + std::to_string(seconds) + " --screenshot " +
           Shot(who);
  }
  // Offscreen when SDL can, else under Xvfb; empty when neither makes a window.
  static std::string Display() { return WindowPrefix(CORVEL_CORVEL_EXE).value_or(""); }
  Image Picture(const std::string& who) {
    Image image;
    std::string error;
    EXPECT_TRUE(Image::LoadPng(Shot(who), image, error)) << error;
    return image;
  }

  std::string work;
  std::string shots;
};

TEST_P(LobbyScreensRunTest, AHostsLobbyAndAJoiningPlayersLobby) {
  const std::string display = Display();
  if (display.empty()) GTEST_SKIP() << "no OpenGL context";
  // The host waits for two ready players, so it stays in its lobby: the player never readies.
  const std::string hostLog = work + "/host.log";
  ProgramRun host;
  std::thread hostRun([&] {
    host = RunProgram(display, CORVEL_CORVEL_EXE,
                      Args("host", 16, "--host --level 3 --port 0 --bots 0 --players 2 --name Hana") + " >" + hostLog);
  });
  // The host says where it listens once it does.
  std::string port;
  const std::regex listening("net: listening on [^:]*:([0-9]+)");
  for (int i = 0; i < 150 && port.empty(); ++i) {
    std::smatch m;
    const std::string log = ReadAll(hostLog);
    if (std::regex_search(log, m, listening)) port = m[1];
    else std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ProgramRun player;
  if (!port.empty()) player = RunProgram(display, CORVEL_CORVEL_EXE, Args("player", 8, "--join 127.0.0.1:" + port + " --name Ben"));
  hostRun.join();
  const std::string hostOutput = ReadAll(hostLog);
  ASSERT_FALSE(port.empty()) << "the host did not listen:\n" << hostOutput;
  ASSERT_EQ(player.exitCode, 0) << player.output;
  ASSERT_EQ(host.exitCode, 0) << hostOutput;
  EXPECT_EQ(Count(hostOutput, "[Error]"), 0) << hostOutput;
  EXPECT_EQ(Count(player.output, "[Error]"), 0) << player.output;

  const Image joined = Picture("player");
  EXPECT_TRUE(RowAt(joined, kRowY[0])) << "the host's row";
  EXPECT_TRUE(RowAt(joined, kRowY[1])) << "the player's own row";
  EXPECT_FALSE(RowAt(joined, kRowY[2]));
  EXPECT_TRUE(Warm(joined, kStartOrReadyX, kStartOrReadyY)) << "the ready button";

  const Image hosting = Picture("host");
  EXPECT_TRUE(RowAt(hosting, kRowY[0]));
  EXPECT_FALSE(RowAt(hosting, kRowY[1])) << "the player has left";
  EXPECT_TRUE(Warm(hosting, kStartOrReadyX, kStartOrReadyY)) << "the start button";
}

// A join nobody answers: the overlay says so over the menu until the run ends, which fails it.
TEST_P(LobbyScreensRunTest, AJoinNobodyAnswersShowsTheConnectingOverlay) {
  const std::string display = Display();
  if (display.empty()) GTEST_SKIP() << "no OpenGL context";
  SilentPort silent;
  ASSERT_NE(silent.Port(), 0);
  const std::string target = "127.0.0.1:" + std::to_string(silent.Port());
  const ProgramRun player = RunProgram(display, CORVEL_CORVEL_EXE, Args("connecting", 6, "--join " + target));
  EXPECT_EQ(player.exitCode, 1) << player.output;
  EXPECT_EQ(Count(player.output, "Nobody answered at " + target + " before the run ended"), 1)
      << player.output;
  const Image overlay = Picture("connecting");
  EXPECT_GT(Brightness(overlay, 640, 300), 60) << "the overlay's box";
  EXPECT_FALSE(Warm(overlay, kStartOrReadyX, kStartOrReadyY)) << "no lobby button";
}

INSTANTIATE_TEST_SUITE_P(Languages, LobbyScreensRunTest, ::testing::Values("zh", "en"));

}  // namespace
}  // namespace corvel::test
