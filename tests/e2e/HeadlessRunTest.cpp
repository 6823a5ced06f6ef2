// The corvel program run headless, as a player or server operator would start it.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

ProgramRun Corvel(const std::string& args) {
  ProgramRun run;
  const std::string command = std::string(CORVEL_CORVEL_EXE) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class HeadlessRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }
  std::string dataDir;
};

TEST_F(HeadlessRunTest, StartsInTheTitleForwardsToTheMenuAndQuitsCleanly) {
  ProgramRun run = Corvel("--headless --seconds 2 --data-dir " + dataDir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "过场景不删除"), 1) << run.output;
  EXPECT_LT(run.output.find("Scene loaded: title"), run.output.find("Scene loaded: mainmenu")) << run.output;
  EXPECT_EQ(Count(run.output, "Scene loaded: mainmenu"), 1) << run.output;
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/preferences.db"));
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/corvel.log"));
}

TEST_F(HeadlessRunTest, FrameLimitAndBadFlags) {
  ProgramRun frames = Corvel("--headless --frames 5 --frame-time 0.02 --data-dir " + dataDir);
  EXPECT_EQ(frames.exitCode, 0) << frames.output;
  ProgramRun bad = Corvel("--headless --frames -3 --data-dir " + dataDir);
  EXPECT_NE(bad.exitCode, 0);
  ProgramRun unknownScene = Corvel("--headless --frames 1 --scene nowhere --data-dir " + dataDir);
  EXPECT_NE(unknownScene.exitCode, 0);
  EXPECT_NE(unknownScene.output.find("Scene 'nowhere' couldn't be loaded"), std::string::npos) << unknownScene.output;
}

TEST_F(HeadlessRunTest, SessionFlagsThatCannotWorkAreRefusedWithTheReason) {
  struct Case {
    const char* flags;
    const char* reason;
  };
  const Case cases[] = {
      {"--join nohost", "HOST:PORT"},
      {"--join 127.0.0.1:99999", "HOST:PORT"},
      {"--online --host", "--matchmaker"},
      {"--online --matchmaker 127.0.0.1:7780", "--host, --list or --join-room"},
      {"--host --join 127.0.0.1:7777", "excludes"},
  };
  for (const Case& c : cases) {
    ProgramRun run = Corvel(std::string("--headless --frames 1 ") + c.flags + " --data-dir " + dataDir);
    EXPECT_NE(run.exitCode, 0) << c.flags;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.flags << ": " << run.output;
  }
}

TEST_F(HeadlessRunTest, AJoinWhereNobodyHostsFailsCleanly) {
  ProgramRun run = Corvel("--headless --seconds 30 --join 127.0.0.1:9 --data-dir " + dataDir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Could not join the match"), std::string::npos) << run.output;
}

}  // namespace
