// The corvel program talking to an external host application over --host-bridge.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ProgramRun.h"

namespace {

using corvel::test::ProgramRun;

// Runs the built program headless against a Unix stream socket and judges it by its exit code and
// captured output. In one test a thread plays the host while the test thread waits for the program
// to end; in the other the socket path has no listener. The fixture gives each test its own
// temporary folder for socket and data.
ProgramRun Corvel(const std::string& args) { return corvel::test::RunProgram("", CORVEL_CORVEL_EXE, args); }

class HostBridgeRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvel-host-e2e-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
};

TEST_F(HostBridgeRunTest, TheGameTalksToAnExternalHostAndOutlivesIt) {
  const std::string path = dir_ + "/host.sock";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zeroed address supplies the terminator; the 37-byte path fits sun_path.
  std::memcpy(address.sun_path, path.c_str(), path.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Listening before the program starts lets its connection queue even if the thread has not
  // reached accept yet.
  ASSERT_EQ(::listen(listener, 1), 0);

  // The host: waits for the game's first command, answers, sends one bad line, and goes away.
  std::string firstLine;
  std::thread host([&] {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    char c = 0;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') firstLine += c;
    const std::string answer = "{\"event\":\"callMsg\",\"text\":\"ok\"}\nnot json\n";
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(fd);
  });
  const ProgramRun run =
      Corvel("--headless --seconds 1.5 --log-level debug --data-dir " + dir_ + "/data --host-bridge " + path);
  ::shutdown(listener, SHUT_RDWR);
  // The shutdown above wakes an accept that never got a connection, so this join cannot hang on
  // it. Only after the join may firstLine be read here.
  host.join();
  ::close(listener);

  EXPECT_EQ(run.exitCode, 0) << run.output;
  const nlohmann::json ready = nlohmann::json::parse(firstLine, nullptr, false);
  ASSERT_FALSE(ready.is_discarded()) << firstLine;
  EXPECT_EQ(ready.value("command", ""), "onReady");
  // The "?" default makes a missing parameter fail, unlike an empty one.
  EXPECT_EQ(ready.value("parameter", "?"), "");
  EXPECT_NE(run.output.find("接收成功"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Host line is not JSON"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("host bridge closed"), std::string::npos) << run.output;
}

TEST_F(HostBridgeRunTest, NoHostListeningEndsTheRunWithTheReason) {
  const ProgramRun run =
      Corvel("--headless --frames 5 --data-dir " + dir_ + "/data --host-bridge " + dir_ + "/none.sock");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("--host-bridge: cannot connect to " + dir_ + "/none.sock"), std::string::npos)
      << run.output;
}

}  // namespace
