// The corvel program run headless, as a player or server operator would start it.

#include "support/MatchMakerProcess.h"
#include "support/SilentPort.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using corvel::test::MatchMakerProcess;
using corvel::test::SilentPort;

// An exit code of -1 stands for a pipe that could not be opened or a command that did not exit
// normally.
struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Starts the program; Wait reads all it says and its exit code. Several may run at once.
FILE* Launch(const std::string& args) {
  // The line is run by a shell, so args must be written as shell words. Joining stderr to stdout
  // lets the tests search errors and normal messages in one text.
  const std::string command = std::string(CORVEL_CORVEL_EXE) + " " + args + " 2>&1";
  return popen(command.c_str(), "r");
}

// Closes the pipe, so each one from Launch may be passed here just once. Reading goes on to the
// end of the output before closing, because a program still writing to a closed pipe would fail.
ProgramRun Wait(FILE* pipe) {
  ProgramRun run;
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  // pclose waits for the command and returns a wait status, not the exit code: on Linux an exit
  // with 1 arrives as 256, which WEXITSTATUS turns back into 1.
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ProgramRun Corvel(const std::string& args) { return Wait(Launch(args)); }

// Counts matches that do not overlap, as the search goes on after the whole match: "aa" is found
// twice in "aaaa". The part must not be empty, or the search would stay at the same place.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Gives each test a fresh directory for the program's data and removes it afterwards. Runs within
// one test share it unless they add a subdirectory of their own.
class HeadlessRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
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
  // find returns npos, the largest value, for a missing text. A missing title line therefore fails
  // here, while a missing menu line would pass and is caught by the count below.
  EXPECT_LT(run.output.find("Scene loaded: title"), run.output.find("Scene loaded: mainmenu")) << run.output;
  EXPECT_EQ(Count(run.output, "Scene loaded: mainmenu"), 1) << run.output;
  // A server started without a session says what it does and how to host.
  EXPECT_EQ(Count(run.output, "Nothing to host or join: waiting in the main menu"), 1) << run.output;
  EXPECT_NE(run.output.find("--host --level N"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/preferences.db"));
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/corvel.log"));
}

TEST_F(HeadlessRunTest, FrameLimitAndBadFlags) {
  ProgramRun frames = Corvel("--headless --frames 5 --frame-time 0.02 --data-dir " + dataDir);
  EXPECT_EQ(frames.exitCode, 0) << frames.output;
  // Just the refusal is checked here; the message for the same flag is checked with the other
  // session flags below.
  ProgramRun bad = Corvel("--headless --frames -3 --data-dir " + dataDir);
  EXPECT_NE(bad.exitCode, 0);
  ProgramRun unknownScene = Corvel("--headless --frames 1 --scene nowhere --data-dir " + dataDir);
  EXPECT_NE(unknownScene.exitCode, 0);
  EXPECT_NE(unknownScene.output.find("Scene 'nowhere' couldn't be loaded"), std::string::npos) << unknownScene.output;
}

TEST_F(HeadlessRunTest, AHostedMatchWritesItsReportAndAReportThatCannotBeWrittenFailsTheRun) {
  const std::string path = dataDir + "/report.json";
  const ProgramRun run =
      Corvel("--headless --host --level 3 --port 0 --bots 0 --frame-time 0.05 --seconds 3 --report " + path +
             " --data-dir " + dataDir);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Count(run.output, "Match report written to " + path), 1) << run.output;
  std::ifstream in(path);
  // The last argument turns exceptions off: a missing or broken report gives a discarded value,
  // which the next line turns into an ordinary test failure.
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(report.is_discarded());
  EXPECT_EQ(report["role"], "server");
  // 3 s in steps of 0.05 s make 60 frames. The step is fixed by the flag, so the number does not
  // depend on the machine's speed.
  EXPECT_EQ(report["frames"], 60);
  // A tolerance is needed because 0.05 has no exact binary form, and sixty of them need not add up
  // to exactly 3.
  EXPECT_NEAR(report["simulatedSeconds"].get<double>(), 3, 1e-3);
  for (const char* part : {"mean", "p50", "p99", "max"}) EXPECT_GE(report["frameMs"][part].get<double>(), 0) << part;
  // Must stop the test when empty, since back() on an empty array is undefined.
  ASSERT_FALSE(report["charactersAlive"].empty());
  EXPECT_EQ(report["charactersAlive"].back()["alive"], 1) << "the host's own character";
  EXPECT_EQ(report["kills"], 0);
  EXPECT_TRUE(report["connections"].empty()) << "nobody joined";

  // The parent directory does not exist, which makes opening the file fail even for a user with
  // full permissions.
  const ProgramRun bad = Corvel("--headless --host --level 3 --port 0 --frame-time 0.05 --seconds 1 --report " + dataDir +
                                "/missing/report.json --data-dir " + dataDir);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(Count(bad.output, "Cannot write the match report to " + dataDir + "/missing/report.json"), 1) << bad.output;
  EXPECT_NE(Corvel("--report " + path + " --frames 1 --data-dir " + dataDir).exitCode, 0) << "headless only";
}

TEST_F(HeadlessRunTest, SessionFlagsThatCannotWorkAreRefusedWithTheReason) {
  struct Case {
    const char* flags;
    const char* reason;
  };
  // Each reason is matched as a part of the output. The rows for level 99 and 500 bots stop before
  // the upper limit, so they hold for other limits too, as long as 99 and 500 stay out of range.
  const Case cases[] = {
      {"--frames 1 --join nohost", "HOST:PORT"},
      {"--frames 1 --join 127.0.0.1:99999", "HOST:PORT"},
      {"--frames 1 --online --host", "--matchmaker"},
      {"--frames 1 --online --matchmaker 127.0.0.1:7780", "--host, --list or --join-room"},
      {"--frames 1 --host --join 127.0.0.1:7777", "excludes"},
      {"--frames 1 --level 3", "--level requires --host"},
      {"--seconds -1", "--seconds: must be between 0 and 86400, not '-1'"},
      {"--seconds 1e9", "--seconds: must be between 0 and 86400"},
      {"--frames -3", "--frames: must be 0 or more"},
      {"--frames 1 --host --level 3 --bots -2", "--bots: must be 0 or more"},
      {"--frames 1 --host --level -1", "--level: must be 0 or more"},
      {"--frames 1 --port 70000 --host --level 3", "--port: must be between 0 and 65535"},
      {"--frames 1 --join 127.0.0.1:7777 --max-players 20", "--max-players requires --host"},
      {"--frames 1 --host --level 3 --connections-per-address 0", "--connections-per-address: must be between 1 and 256"},
      // Known only once the game's data is loaded.
      {"--frames 100 --host --level 99", "There is no level 99: --level must be between 0 and "},
      {"--frames 100 --host --level 3 --bots 500", "--bots must be between 0 and "},
  };
  for (const Case& c : cases) {
    ProgramRun run = Corvel(std::string("--headless ") + c.flags + " --data-dir " + dataDir);
    EXPECT_NE(run.exitCode, 0) << c.flags;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << c.flags << ": " << run.output;
    // CLI11's own range message spells out a double's maximum.
    EXPECT_EQ(run.output.find("179769313"), std::string::npos) << c.flags << ": " << run.output;
  }
}

TEST_F(HeadlessRunTest, AJoinThatCannotReachItsHostSaysWhyAndFails) {
  struct Case {
    const char* address;
    const char* reason;
  };
  const Case cases[] = {
      // A reserved name that never resolves: known at once.
      {"nosuchhost.invalid:7777", "No such host: nosuchhost.invalid"},
      // Nobody listens: ENet only ever times out.
      {"127.0.0.1:9", "Nobody answered at 127.0.0.1:9"},
  };
  for (const Case& c : cases) {
    // The 30 s have to outlast the network's own timeout, or the run would end before the reason
    // is known.
    ProgramRun run = Corvel(std::string("--headless --seconds 30 --join ") + c.address + " --data-dir " + dataDir);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("[Error] " + std::string(c.reason)), std::string::npos) << run.output;
  }
}

TEST_F(HeadlessRunTest, AMatchMakerThatDoesNotAnswerEndsTheRunWithTheReason) {
  // Nothing at the address at all, and a real service that takes requests but never answers.
  SilentPort nobody;
  ASSERT_NE(nobody.Port(), 0);
  MatchMakerProcess silent;
  ASSERT_TRUE(silent.Start({"--fault", "silent"}));
  struct Run {
    std::string matchmaker, flags;
    FILE* pipe = nullptr;
  };
  std::vector<Run> runs;
  for (const int port : {nobody.Port(), static_cast<int>(silent.Port())})
    // The first run ends as the list request times out: whichever comes first, it fails.
    for (const char* flags : {"--list --seconds 5", "--list --seconds 30", "--host --level 3 --room R --seconds 30"})
      runs.push_back({"127.0.0.1:" + std::to_string(port), flags});
  // All six runs, two addresses by three sets of flags, start before the first is read, so their
  // waiting times overlap instead of adding up. Subdirectories 0 to 5 keep them from sharing
  // preferences and logs.
  for (size_t i = 0; i < runs.size(); ++i)
    runs[i].pipe = Launch("--headless --online --matchmaker " + runs[i].matchmaker + " " + runs[i].flags +
                          " --data-dir " + dataDir + "/" + std::to_string(i));
  // Read in launch order; a run that ended earlier has left its output in its pipe.
  for (Run& r : runs) {
    const ProgramRun run = Wait(r.pipe);
    const std::string what = r.matchmaker + " " + r.flags + "\n" + run.output;
    EXPECT_EQ(run.exitCode, 1) << what;
    EXPECT_EQ(Count(run.output, "[Error] The match-maker at " + r.matchmaker), 1) << what;
    // A run that got no answer must not print a room line as though it had.
    EXPECT_EQ(run.output.find("ROOM "), std::string::npos) << what;
  }
}

TEST_F(HeadlessRunTest, ADebugCameraTagThatMatchesNothingIsNamedOnce) {
  ProgramRun run =
      Corvel("--headless --frames 30 --camera-at 0,2,-3,0,10 --camera-follow Nobody --data-dir " + dataDir);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // One message over 30 frames shows that the search does not report again on each frame, and the
  // exit code above that a missing tag does not fail the run.
  EXPECT_EQ(Count(run.output, "--camera-follow: nothing was tagged 'Nobody'"), 1) << run.output;
}

}  // namespace
