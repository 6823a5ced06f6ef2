// Three headless programs started from the shell script play a lobby-to-level session over
// 127.0.0.1 and all exit 0.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(LanSessionTest, AHostAndTwoJoiningPlayersPlayTheTestLevelFromTheScript) {
  const std::string script = std::string(CORVEL_SOURCE_ASSETS) + "/../scripts/lan-session.sh";
  const std::string command = script + " " + CORVEL_CORVEL_EXE + " 8";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the script's report above";
}

}  // namespace
