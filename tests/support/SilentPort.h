#pragma once
// A UDP port on 127.0.0.1 that is bound and never read: connection attempts and requests sent
// there stay unanswered. Closed, it names a port nobody holds just now.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvel::test {

class SilentPort {
public:
  SilentPort() {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(at);
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) == 0)
      port_ = ntohs(at.sin_port);
  }
  ~SilentPort() {
    if (fd_ >= 0) close(fd_);
  }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  // 0 when no port could be bound.
  int Port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

// A UDP port on 127.0.0.1 that nobody holds just now (0 when none could be found).
inline int FreeUdpPort() { return SilentPort().Port(); }

}  // namespace corvel::test
