#pragma once
// Test support: the corvel-matchmaker program in a child process on 127.0.0.1 and a port it
// picks, its output read through a pipe; killed when the test is done with it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvel::test {

// The program in a child process, its stdout and stderr read through a pipe.
class MatchMakerProcess {
  using Clock = std::chrono::steady_clock;

public:
  ~MatchMakerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  // Starts it on 127.0.0.1 and a free port, and waits for its "listening on" line.
  ::testing::AssertionResult Start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{CORVEL_MATCHMAKER_PATH, "--port", "0", "--bind", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return ::testing::AssertionFailure() << "pipe";
    pid_ = fork();
    if (pid_ < 0) return ::testing::AssertionFailure() << "fork";
    if (pid_ == 0) {
      dup2(pipeFds[1], STDOUT_FILENO);
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(pipeFds[1]);
    fd_ = pipeFds[0];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    const std::string marker = "listening on 127.0.0.1:";
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      WaitForOutput(100);
      const size_t at = output_.find(marker);
      const size_t end = at == std::string::npos ? at : output_.find('\n', at);
      if (end != std::string::npos) {
        port_ = static_cast<uint16_t>(std::stoi(output_.substr(at + marker.size(), end - at - marker.size())));
        return ::testing::AssertionSuccess();
      }
      if (Exited()) return ::testing::AssertionFailure() << "exited before listening:\n" << output_;
    }
    return ::testing::AssertionFailure() << "never said it was listening:\n" << output_;
  }

  // Reads what it printed so far, without blocking.
  void Drain() {
    std::array<char, 4096> buffer{};
    for (;;) {
      const ssize_t n = read(fd_, buffer.data(), buffer.size());
      if (n <= 0) break;
      output_.append(buffer.data(), static_cast<size_t>(n));
    }
  }
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  // After it exited: its exit code (128 + the signal when a signal ended it).
  int ExitCode() const { return exitCode_; }
  // Sends `signal` and waits for the exit; the exit code, or -1 when it did not exit by itself.
  int Stop(int signal) {
    Signal(signal);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      if (Exited()) break;
      WaitForOutput(20);
    }
    Drain();
    if (pid_ > 0) return -1;
    return exitCode_;
  }
  bool Running() {
    Drain();
    return !Exited();
  }
  uint16_t Port() const { return port_; }
  const std::string& Output() {
    Drain();
    return output_;
  }
  int CountLines(const std::string& text) {
    Drain();
    int n = 0;
    for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + text.size())) ++n;
    return n;
  }

private:
  void WaitForOutput(int ms) {
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, ms);
    Drain();
  }
  bool Exited() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid_ = -1;
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  uint16_t port_ = 0;
  int exitCode_ = -1;
  std::string output_;
};

}  // namespace corvel::test
