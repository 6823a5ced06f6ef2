// The host's screens in a window, as a player meets them: the consent card and the policy text,
// a rewarded video card and the quit question, in Chinese and in English, saved with
// --screenshot (kept in the build folder under host-screens/) and read back at the spots where
// a player would look for a button. Clicks and host commands come from the command line.
// Renders through SDL's offscreen driver, or under Xvfb when that fails; skips only when neither
// can make an OpenGL context.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

#include "engine/render/Image.h"

namespace corvel::test {
namespace {

ProgramRun Corvel(const std::string& prefix, const std::string& args) {
  return RunProgram(prefix, CORVEL_CORVEL_EXE, args);
}


// Window points (pixels from the top left) of the host screens on a 1280 × 720 window: the
// canvas keeps 576 units across the height, so a unit is 1.25 pixels from the centre.
struct Spot {
  int x, y;
};
constexpr Spot At(float dx, float dy) {
  return {static_cast<int>(640 + 1.25f * dx), static_cast<int>(360 - 1.25f * dy)};
}
constexpr Spot kEnter = At(150, -175), kExit = At(-150, -175), kRead = At(0, -95), kBack = At(0, -190);
constexpr Spot kSkip = At(0, -106), kQuitYes = At(-120, -90), kQuitNo = At(120, -90);
constexpr Spot kBarStart = At(-200, -36), kBarEnd = At(200, -36);

// One click, for the --click list.
std::string Click(Spot s, double seconds) {
  return std::to_string(s.x) + "," + std::to_string(s.y) + "@" + std::to_string(seconds);
}
std::string Clicks(const std::string& list) { return " --click " + list; }

bool Green(Color32 p) { return p.g > p.r + 40 && p.g > p.b + 40; }
bool Orange(Color32 p) { return p.r > p.g + 40 && p.g > p.b + 40; }
bool Gold(Color32 p) { return p.r > 200 && p.g > 150 && p.b < 120; }

class HostScreensTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-host-screens-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    shots = std::string(CORVEL_TEST_BINARY_DIR) + "/host-screens";
    std::filesystem::create_directories(shots);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The menus in a window, with a data folder of the test's own (`data` names it, so runs can
  // share one); offscreen first, then under Xvfb.
  ProgramRun Windowed(const std::string& args, const std::string& data = "data") {
    const std::string all = "--menu --frame-time 0.0166667 --seed 1 --screen-width 1280 --screen-height 720" + args +
                            " --data-dir " + dir + "/" + data;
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
  // A run that ends with a picture, read back.
  Image Shot(const std::string& name, const std::string& args, ProgramRun* out = nullptr,
             const std::string& data = "data") {
    const std::string path = shots + "/" + name + ".png";
    std::filesystem::remove(path);
    ProgramRun run = Windowed(args + " --screenshot " + path, data);
    if (out) *out = run;
    Image image;
    if (skipped) return image;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    EXPECT_TRUE(Image::LoadPng(path, image, error)) << error;
    return image;
  }
  static Color32 Pixel(const Image& image, Spot s) { return image.At(s.x, s.y); }

  std::string dir, shots;
  bool skipped = false;
  std::string skipReason;
};

const char* const kLanguages[] = {"zh", "en"};

TEST_F(HostScreensTest, TheConsentCardAndThePolicyTextInBothLanguages) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const std::string lang = std::string(" --language ") + language;
    ProgramRun run;
    Image consent = Shot(std::string("consent-") + language, lang + " --seconds 1.5", &run, language);
    if (skipped) GTEST_SKIP() << skipReason;
    EXPECT_NE(run.output.find("Scene loaded: consent"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Scene loaded: title"), std::string::npos) << "a first start waits for consent";
    EXPECT_TRUE(Green(Pixel(consent, kEnter))) << Pixel(consent, kEnter);
    const Color32 exit = Pixel(consent, kExit);
    EXPECT_LT(std::abs(exit.r - exit.b), 40) << "the exit button is grey: " << exit;

    Image policy = Shot(std::string("policy-") + language, lang + " --seconds 2" + Clicks(Click(kRead, 1)), &run, language);
    EXPECT_TRUE(Green(Pixel(policy, kBack))) << Pixel(policy, kBack);
    EXPECT_FALSE(Green(Pixel(policy, kEnter))) << "the policy text covers the consent card";
  }
}

TEST_F(HostScreensTest, AcceptingOnceStartsLaterRunsAtTheTitle) {
  ProgramRun first = Windowed(" --language en --seconds 2" + Clicks(Click(kEnter, 1)));
  if (skipped) GTEST_SKIP() << skipReason;
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_NE(first.output.find("Scene loaded: title"), std::string::npos) << first.output;

  ProgramRun again;
  Image later = Shot("after-consent", " --language en --seconds 1", &again);
  EXPECT_NE(again.output.find("Scene loaded: title"), std::string::npos) << again.output;
  EXPECT_FALSE(Green(Pixel(later, kEnter))) << "no consent card the second time";
}

TEST_F(HostScreensTest, ARewardedVideoCountsDownAndPaysOnceOrNothingWhenSkipped) {
  const std::string video = " --host-command ADShowVideo=unLock@0.5";
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    ProgramRun run;
    // Half-way: 1.5 of the 3 seconds left.
    Image card = Shot(std::string("video-") + language, std::string(" --language ") + language + " --seconds 2" + video,
                      &run, language);
    if (skipped) GTEST_SKIP() << skipReason;
    EXPECT_TRUE(Gold(Pixel(card, kBarStart))) << Pixel(card, kBarStart);
    EXPECT_FALSE(Gold(Pixel(card, kBarEnd))) << Pixel(card, kBarEnd);
    EXPECT_EQ(run.output.find("Rewarded video unLock"), std::string::npos) << "no answer before the end";
  }

  ProgramRun watched = Windowed(" --seconds 5" + video);
  EXPECT_EQ(Count(watched.output, "Rewarded video unLock: granted"), 1) << watched.output;

  ProgramRun skippedVideo = Windowed(" --seconds 5" + video + Clicks(Click(kSkip, 1.5)));
  EXPECT_EQ(Count(skippedVideo.output, "Rewarded video unLock: not granted"), 1) << skippedVideo.output;
  EXPECT_EQ(Count(skippedVideo.output, "Rewarded video unLock: granted"), 0);
}

TEST_F(HostScreensTest, TheQuitQuestionFromTheConsentCardQuitsOnlyOnYes) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    Image question = Shot(std::string("quit-") + language,
                          std::string(" --language ") + language + " --seconds 2" + Clicks(Click(kExit, 1)), nullptr, language);
    if (skipped) GTEST_SKIP() << skipReason;
    EXPECT_TRUE(Orange(Pixel(question, kQuitYes))) << Pixel(question, kQuitYes);
    EXPECT_TRUE(Green(Pixel(question, kQuitNo))) << Pixel(question, kQuitNo);
  }

  ProgramRun no;
  Image back = Shot("quit-cancelled", " --seconds 2.5" + Clicks(Click(kExit, 1) + "," + Click(kQuitNo, 1.5)), &no);
  EXPECT_EQ(no.output.find("the player chose to quit"), std::string::npos) << no.output;
  EXPECT_TRUE(Green(Pixel(back, kEnter))) << "the consent card is back in front";

  ProgramRun yes = Windowed(" --seconds 30" + Clicks(Click(kExit, 1) + "," + Click(kQuitYes, 1.5)));
  EXPECT_EQ(yes.exitCode, 0) << yes.output;
  EXPECT_EQ(Count(yes.output, "the player chose to quit"), 1) << yes.output;
}

TEST_F(HostScreensTest, ClicksAndHostCommandsThatDoNotReadAreRefusedWithTheForm) {
  struct Case {
    const char* flags;
    const char* reason;
  };
  const Case cases[] = {
      {"--click 10,20", "X,Y@SECONDS"},          {"--click 10@1", "X,Y@SECONDS"},
      {"--click a,b@1", "X,Y@SECONDS"},          {"--click 10,20@-1", "X,Y@SECONDS"},
      {"--click 10,20@1x", "X,Y@SECONDS"},       {"--click 10,20@1,", "X,Y@SECONDS"},
      {"--click 10,20@1,30", "X,Y@SECONDS"},     {"--headless --click 10,20@1", "excludes"},
      {"--host-command ADShowVideo", "NAME[=PARAMETER]@SECONDS"},
      {"--host-command @1", "NAME[=PARAMETER]@SECONDS"},
      {"--host-command =unLock@1", "NAME[=PARAMETER]@SECONDS"},
      {"--host-command ADShowQuit@soon", "NAME[=PARAMETER]@SECONDS"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Corvel("", std::string(c.flags) + " --frames 1 --data-dir " + dir + "/data");
    EXPECT_NE(run.exitCode, 0) << c.flags;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.flags << "\n" << run.output;
  }
}

}  // namespace
}  // namespace corvel::test
