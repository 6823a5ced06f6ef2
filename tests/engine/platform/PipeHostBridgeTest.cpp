/*
 * Drives PipeHostBridge over a real Unix stream socket, with a scripted host on the far end. The
 * fixture's host is already listening when SetUp connects, and its own thread then accepts the
 * game and cuts the received bytes into lines. Commands go from Send to that thread and are
 * checked through WaitForLines and Lines. Events go the other way, from Write through Poll to the
 * sink, which appends them to the fixture's list on the test thread. The two threads share the
 * atomic client descriptor and the mutex-guarded lines.
 */
#include "engine/platform/PipeHostBridge.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/WorldFixture.h"

namespace corvel {
namespace {

using nlohmann::json;

// A scripted external host: listens on a socket in a temporary folder, accepts the game, records
// the lines it receives and writes whatever the test gives it.
class ScriptedHost {
public:
  ScriptedHost() {
    // The process id separates test processes running at once, the counter separates hosts within
    // one process.
    dir_ = std::filesystem::temp_directory_path() / ("corvel-host-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "host.sock").string();
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size());
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::listen(listen_, 1), 0);
    // Started last: Serve uses members declared after thread_, and the socket must be listening. A
    // connect can succeed before accept runs, since the backlog holds it.
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedHost() {
    // Both shutdowns come before the join to wake a thread blocked in recv or accept. The
    // descriptors are closed only after it, so the thread never works on a closed or reused
    // number.
    HangUp();
    ::shutdown(listen_, SHUT_RDWR);
    thread_.join();
    if (client_ >= 0) ::close(client_);
    ::close(listen_);
    std::filesystem::remove_all(dir_);
  }

  const std::string& Path() const { return path_; }

  void Write(const std::string& bytes) {
    WaitForClient();
    size_t sent = 0;
    while (sent < bytes.size()) {
      // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
      // into an error return instead of a SIGPIPE that would end the test process.
      const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      ASSERT_GT(n, 0);
      sent += static_cast<size_t>(n);
    }
  }
  // Shuts down without closing: the peer reads what was already sent and then end of stream, while
  // the descriptor stays valid for the reading thread.
  void HangUp() {
    if (client_ >= 0) {
      ::shutdown(client_, SHUT_RDWR);
    }
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Gives up after about 5 s (500 × 10 ms). More lines than asked also count as success, so a
  // caller wanting an exact number must check it.
  bool WaitForLines(size_t count) {
    for (int i = 0; i < 500; ++i) {
      if (Lines().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

private:
  void WaitForClient() {
    for (int i = 0; i < 500 && client_ < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(client_.load(), 0);
  }
  void Serve() {
    const int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    client_ = fd;
    std::string partial;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      partial.append(buffer, static_cast<size_t>(n));
      // Takes out each finished line and keeps the unfinished tail for the next recv: "a\nb"
      // followed by "c\n" gives "a" and then "bc".
      for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1)) {
        std::lock_guard lock(mutex_);
        lines_.push_back(partial.substr(0, end));
      }
    }
  }

  static inline std::atomic<int> counter_{0};
  std::filesystem::path dir_;
  std::string path_;
  int listen_ = -1;
  // Set by the serving thread and polled by the test thread; -1 until a client is accepted.
  std::atomic<int> client_{-1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class PipeHostBridgeTest : public test::WorldFixture {
protected:
  void SetUp() override {
    std::string error;
    bridge = PipeHostBridge::Connect(host.Path(), error);
    ASSERT_TRUE(bridge) << error;
    bridge->SetEventSink([this](const std::string& name, const std::string& text) {
      events.emplace_back(name, text);
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
    });
  }

  // Polls until `count` events and warnings in all have arrived (or a few seconds have passed).
  void PollUntil(size_t count) {
    // A timeout is not reported here; the caller's expectations then fail on what is missing.
    for (int i = 0; i < 500; ++i) {
      bridge->Poll(kFrame);
      if (events.size() + Warnings() >= count) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  size_t Warnings() const { return static_cast<size_t>(CountLogs("", LogLevel::Warning)); }

  // Declared before the bridge, so it listens before SetUp connects and outlives the bridge on
  // teardown.
  ScriptedHost host;
  std::unique_ptr<PipeHostBridge> bridge;
  std::vector<std::pair<std::string, std::string>> events;
  std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(PipeHostBridgeTest, EveryCommandReachesTheHostAsOneJsonLine) {
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"ADShowVideo", "unLock"},
      {"onChannelInfo", ""},
      {"ADShowAlert", "领取金币失败!"},
      {"ADShowAlert", "a \"quoted\"\nline"},
      {"TestADShowNative", "104"},
  };
  for (const auto& [command, parameter] : commands) bridge->Send(command, parameter);
  ASSERT_TRUE(host.WaitForLines(commands.size()));
  const auto lines = host.Lines();
  // The fourth parameter contains a newline; sent unescaped it would split into two lines and make
  // six instead of five.
  ASSERT_EQ(lines.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const json line = json::parse(lines[i]);
    EXPECT_EQ(line.at("command"), commands[i].first);
    EXPECT_EQ(line.at("parameter"), commands[i].second);
  }
}

TEST_F(PipeHostBridgeTest, EventsArriveInOrderOnThePollingThreadOnly) {
  host.Write("{\"event\":\"callMsg\",\"text\":\"ok\"}\n{\"event\":\"callChannel\",\"text\":\"{}\"}\r\n");
  // Split across writes: the line is whole only with its end.
  host.Write("{\"event\":\"callFail\",");
  host.Write("\"text\":\"closed\"}\n");
  // Nothing is delivered before a poll.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(events.empty());
  PollUntil(3);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"callMsg", "ok"}, {"callChannel", "{}"}, {"callFail", "closed"}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(Warnings(), 0u);
}

TEST_F(PipeHostBridgeTest, EachBadLineGivesOneWarningAndNothingElse) {
  const std::vector<std::string> bad = {
      "not json at all",
      "[\"callMsg\",\"ok\"]",
      "{\"event\":\"callMsg\"}",
      "{\"text\":\"ok\"}",
      "{\"event\":7,\"text\":\"ok\"}",
      "{\"event\":\"callMsg\",\"text\":false}",
      "{\"event\":\"callMsg\",\"text\":\"" + std::string(PipeHostBridge::kMaxLineBytes + 100, 'x') + "\"}",
  };
  for (const std::string& line : bad) host.Write(line + "\n");
  host.Write("{\"event\":\"callMsg\",\"text\":\"after\"}\n");
  // Seven warnings and the one good event, 8 in all. The good line comes last, so it also shows
  // that reading resumes after the oversized one.
  PollUntil(bad.size() + 1);
  const std::vector<std::pair<std::string, std::string>> expected = {{"callMsg", "after"}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(Warnings(), bad.size());
  EXPECT_EQ(CountLogs(Str("over ", PipeHostBridge::kMaxLineBytes, " bytes"), LogLevel::Warning), 1);
}

TEST_F(PipeHostBridgeTest, TheHostGoingAwayIsOneWarningAndTheGameGoesOn) {
  host.Write("{\"event\":\"callMsg\",\"text\":\"ok\"}\n");
  host.HangUp();
  // One event and one closing warning: the line sent just before the hang-up must still be
  // delivered.
  PollUntil(2);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(CountLogs("host bridge closed", LogLevel::Warning), 1);
  EXPECT_FALSE(bridge->Connected());
  // Later commands are dropped quietly.
  bridge->Send("ADShowVideo", "unLock");
  bridge->Send("ADShowVideo", "unLock");
  bridge->Poll(kFrame);
  EXPECT_EQ(CountLogs("", LogLevel::Warning), 1);
}

TEST(PipeHostBridgeConnectTest, NothingListeningIsAnErrorText) {
  std::string error;
  EXPECT_EQ(PipeHostBridge::Connect("/nonexistent-dir/host.sock", error), nullptr);
  EXPECT_NE(error.find("/nonexistent-dir/host.sock"), std::string::npos);
  // Cleared so that the text of the first failure cannot satisfy the last check. The 200-character
  // path is too long for a socket address, whose path field holds 108 bytes on Linux.
  error.clear();
  EXPECT_EQ(PipeHostBridge::Connect(std::string(200, 'p'), error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace corvel
