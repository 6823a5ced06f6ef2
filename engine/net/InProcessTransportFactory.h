#pragma once
// Transports over an InProcessNetwork: the port number names the server ("port:7777"), so
// worlds in one process find each other as they would over UDP.

#include "engine/net/InProcessNetwork.h"
#include "engine/net/NetworkSystem.h"

namespace corvel::net {

class InProcessTransportFactory final : public TransportFactory {
public:
  explicit InProcessTransportFactory(InProcessNetwork& network) : network_(network) {}
  std::unique_ptr<Transport> Listen(uint16_t port, const std::vector<ChannelKind>& channels,
                                    const TransportLimits& limits, std::string& error) override;
  std::unique_ptr<Transport> Connect(const std::string& address, uint16_t port, const std::vector<ChannelKind>& channels,
                                     const TransportLimits& limits, std::string& error) override;

private:
  InProcessNetwork& network_;
};

}  // namespace corvel::net
