/*
 * Exchanges newline-ended JSON with a host process over a connected socket. Connect opens the
 * socket and the constructor starts the reader thread, which cuts the byte stream into lines;
 * HandleLine turns them into events or warnings in the base class's queue. Send writes on its
 * caller's thread. Both directions report a broken connection through Lose, which sets the shared
 * lost_ flag. The destructor sets stopping_ before it shuts the socket down, so that its own
 * hang-up gives no warning.
 */
#include "engine/platform/PipeHostBridge.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace corvel {

using nlohmann::json;

std::unique_ptr<PipeHostBridge> PipeHostBridge::Connect(const std::string& socketPath, std::string& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte stays free for the terminating zero, which the zeroed address already holds: with a
  // 108-byte sun_path, 107 bytes pass and 108 do not.
  if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) {
    error = Str("the socket path must be 1 to ", sizeof(address.sun_path) - 1, " bytes");
    return nullptr;
  }
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    error = Str("cannot connect to ", socketPath, ": ", std::strerror(errno));
    ::close(fd);
    return nullptr;
  }
  // A host that stops reading must not freeze the frame: a command that cannot go out within this
  // counts as the host gone.
  timeval sendTimeout{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
  return std::unique_ptr<PipeHostBridge>(new PipeHostBridge(fd));
}

PipeHostBridge::PipeHostBridge(int fd) : fd_(fd) { reader_ = std::thread([this] { ReadLoop(); }); }

PipeHostBridge::~PipeHostBridge() {
  stopping_ = true;
  // Wakes the reader out of recv.
  ::shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  ::close(fd_);
}

void PipeHostBridge::Lose(const std::string& why) {
  // The reader and a sender may both notice the same break; the exchange lets only the first of
  // them warn.
  if (lost_.exchange(true) || stopping_) return;
  PostWarning(Str("The host bridge closed (", why, "); adverts and host answers are off from now on"));
}

void PipeHostBridge::Send(const std::string& command, const std::string& parameter) {
  if (lost_) return;
  // Invalid UTF-8 in a parameter is replaced, not thrown on.
  std::string line = json{{"command", command}, {"parameter", parameter}}.dump(-1, ' ', false,
                                                                                 json::error_handler_t::replace);
  line += '\n';
  size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the process. A call may take only part of the line, so the loop goes on from `sent`.
    const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Reported at the next poll, on the main thread, like every other warning of the bridge.
      Lose(std::strerror(errno));
      return;
    }
    sent += static_cast<size_t>(n);
  }
}

void PipeHostBridge::ReadLoop() {
  std::string line;
  bool skipping = false;  // inside a line that was already over the limit
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the host closed its end. Text still waiting for its newline is discarded.
    if (n <= 0) {
      Lose(n == 0 ? "the host hung up" : std::strerror(errno));
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!skipping) HandleLine(line);
        line.clear();
        skipping = false;
      } else if (!skipping) {
        // A line of exactly 65536 bytes is kept; one more byte drops it, warns once and skips up
        // to the next newline, where reading starts afresh.
        if (line.size() >= kMaxLineBytes) {
          PostWarning(Str("Host line over ", kMaxLineBytes, " bytes dropped"));
          line.clear();
          skipping = true;
        } else {
          line += c;
        }
      }
    }
  }
}

void PipeHostBridge::HandleLine(const std::string& raw) {
  std::string line = raw;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  // With exceptions off, bad input gives a discarded value; a throw here would leave the reader
  // thread and end the process.
  const json message = json::parse(line, nullptr, false);
  if (message.is_discarded()) {
    PostWarning(Str("Host line is not JSON; dropped (", line.size(), " bytes)"));
    return;
  }
  // The order matters: a key may be looked up only in an object, and [] on a const object needs
  // the key to exist.
  if (!message.is_object() || !message.contains("event") || !message["event"].is_string() ||
      !message.contains("text") || !message["text"].is_string()) {
    PostWarning("Host line needs a text \"event\" and a text \"text\"; dropped");
    return;
  }
  PostEvent(message["event"].get<std::string>(), message["text"].get<std::string>());
}

}  // namespace corvel
