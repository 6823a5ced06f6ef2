#pragma once
// One endpoint of an InProcessNetwork; made only by the hub's Listen and Connect. The wire (delay,
// faults, ordering) is the hub's; this class keeps the endpoint's view: its connections, local
// events and counters.

#include "engine/net/Transport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace corvel::net {

class InProcessNetwork;

class InProcessTransport final : public Transport {
public:
  ~InProcessTransport() override;
  InProcessTransport(const InProcessTransport&) = delete;
  InProcessTransport& operator=(const InProcessTransport&) = delete;

  bool Send(ConnectionId connection, int channel, std::span<const uint8_t> data) override;
  void Disconnect(ConnectionId connection, const std::string& reason) override;
  void Poll(std::vector<TransportEvent>& out) override;
  void Shutdown() override;

  bool IsServer() const override { return server_; }
  bool IsRunning() const override;
  std::string Address(ConnectionId connection) const override;
  uint16_t Port() const override { return server_ ? port_ : 0; }
  int RoundTripMs(ConnectionId connection) const override;

private:
  friend class InProcessNetwork;

  struct Link {
    std::string peerAddress;
    bool announced = false;  // Connected was reported
  };

  InProcessTransport(InProcessNetwork* hub, bool server, const std::vector<ChannelKind>& channels,
                     const TransportLimits& limits, std::string address, uint16_t port);
  // The hub is going away first.
  void Detach();

  InProcessNetwork* hub_;
  uint32_t id_ = 0;
  bool server_;
  bool shutdown_ = false;
  bool closed_ = false;  // client only: its connection ended
  TransportLimits limits_;
  std::string address_;
  uint16_t port_;
  std::map<ConnectionId, Link> links_;
  ConnectionId nextId_ = 0;
};

}  // namespace corvel::net
