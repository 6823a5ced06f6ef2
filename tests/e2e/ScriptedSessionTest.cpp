// Whole programs started from the shell scripts: three on the local network (and once with a
// hostile fourth), and an internet match through a real corvel-matchmaker with a private room. Each script reports what failed.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace {

int RunScript(const std::string& name, const std::string& args) {
  const std::string command = std::string(CORVEL_SOURCE_ASSETS) + "/../scripts/" + name + " " + args;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScriptedSessionTest, AHostAndTwoJoiningPlayersPlayTheTestLevel) {
  EXPECT_EQ(RunScript("lan-session.sh", std::string(CORVEL_CORVEL_EXE) + " 8"), 0);
}

TEST(ScriptedSessionTest, AHostileFourthClientLeavesTheHonestPlayersUntouched) {
  EXPECT_EQ(RunScript("lan-session.sh", std::string(CORVEL_CORVEL_EXE) + " 30 " + CORVEL_ROGUE_PATH), 0);
}

TEST(ScriptedSessionTest, APrivateInternetRoomIsListedRefusesAWrongPasswordAndPlaysWithTheRightOne) {
  // The host's 12 s cover the listing and the refused join that come before the player's; under
  // the sanitizers on a busy machine 8 s left the player too little.
  EXPECT_EQ(RunScript("online-session.sh", std::string(CORVEL_CORVEL_EXE) + " " + CORVEL_MATCHMAKER_PATH + " 12"), 0);
}

}  // namespace
