/*
 * Lets a test fetch fixed replies over a real loopback socket. The constructor binds, listens and
 * starts the accept loop; each accepted connection gets a thread in `Answer`, which reads the
 * request head, picks a reply by exact path and closes the socket. Shutdown has a fixed order:
 * raise `stopping_`, wake the accept loop, join it, and only then walk `connections_`, because the
 * accept thread is the one that appends to it. Set `image` before fetching it, since the
 * connection threads read it without a lock.
 */
#pragma once
// Test support: a tiny HTTP/1.0 server on 127.0.0.1 for the web-image fetches.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace corvel::test {

// A tiny HTTP/1.0 server on 127.0.0.1 with a few fixed pages; one thread per connection, and every
// thread ends when the server goes.
class TinyHttpServer {
public:
  TinyHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so tests running at once do not collide;
    // `getsockname` then reads back which one it chose.
    address.sin_port = 0;
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    EXPECT_EQ(::listen(listen_, 8), 0);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~TinyHttpServer() {
    // Must be set before the joins below, or a thread serving /silent would never leave its loop.
    stopping_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& t : connections_) t.join();
    ::close(listen_);
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string image;  // served at /image.png

private:
  void Accept() {
    for (;;) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      // `fd` is captured by value because the loop's variable is gone by the time the thread runs.
      connections_.emplace_back([this, fd] { Answer(fd); });
    }
  }
  void Answer(int fd) {
    std::string request;
    char buffer[1024];
    // A head may arrive in several pieces, so they are gathered until the blank line that ends it.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    // Skips the four characters of "GET " and takes all up to the next space: "GET /hello
    // HTTP/1.0" has that space at 10, so 10 - 4 = 6 characters give "/hello".
    const std::string path = request.substr(4, request.find(' ', 4) - 4);
    if (path == "/silent") {
      // Never answers; the client's time-out ends it.
      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (path == "/hello") {
      Reply(fd, "200 OK", "hello");
    } else if (path == "/image.png") {
      Reply(fd, "200 OK", image);
    } else if (path == "/big") {
      Reply(fd, "200 OK", std::string(64 * 1024, 'b'));
    } else if (path == "/redirect-to-file") {
      Send(fd, "HTTP/1.0 302 Found\r\nLocation: file:///etc/hostname\r\nContent-Length: 0\r\n\r\n");
    } else {
      Reply(fd, "404 Not Found", "no such page");
    }
    ::close(fd);
  }
  static void Reply(int fd, const std::string& status, const std::string& body) {
    Send(fd, "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }
  static void Send(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // `send` may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
      // hung up into an error return instead of a SIGPIPE that would end the test program.
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace corvel::test
