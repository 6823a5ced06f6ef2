#pragma once
// Transport over UDP with ENet: a server host that accepts up to maxConnections peers, or a client
// host with one peer.
//
// Channels: user channel i is ENet channel i; one extra ENet channel after them carries control
// messages (accept, disconnect reason) so they never mix with game data.
//   ReliableOrdered, Reliable  ENET_PACKET_FLAG_RELIABLE (ENet keeps both in order per channel)
//   Unreliable                 ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT:
//                              lost or reordered packets are never waited for, and a packet over
//                              the MTU is dropped whole when a fragment is lost instead of
//                              turning into a reliable send
//
// Limits, from TransportLimits (ENet's own defaults are 32 MiB per packet and per peer):
//   host->maximumPacketSize   = maxPacketSize    (Send refuses larger; ENet drops larger on receipt)
//   host->maximumWaitingData  = maxWaitingData   (per peer, received but not yet polled)
//   host->duplicatePeers      = peersPerAddress  (more connects from one IP are ignored: timeout)
//   peer slots                = maxConnections + 1; the spare slot lets an over-limit client be
//                               told "refused" instead of timing out
//   enet_peer_timeout         = (default limit, timeoutMs, timeoutMs): a peer that leaves a send
//                               unacknowledged for timeoutMs is dropped, handshakes included
//
// Connecting: the client announces Connected only when the server has accepted it (a control
// message, or any data, since the server sends nothing before accepting). The connect data word
// carries a fingerprint of the channel list; a server with a different list refuses.
//
// Disconnect reasons: Disconnect(conn, reason) sends the reason text (at most 255 bytes) as a
// reliable control message and then enet_peer_disconnect_later, so the text and all reliable data
// before it arrive ahead of the disconnect. The disconnect data word is a code for the peers that
// get no text:
//   0 "timeout" (ENet's own for a silent peer)   1 "closed by peer"
//   2 "refused" (server full)                    3 "channel mismatch"
// Shutdown does not wait for acknowledgements: it sends enet_peer_disconnect_now with code 1, so
// peers see "closed by peer" (or "timeout" when that one datagram is lost).
//
// Counters: bytesSent/bytesReceived are ENet's host totals (UDP payloads, headers and acks
// included), folded in at every Poll; packets and user bytes count user data only.
//
// Connection ids are never reused within one transport; a client's only connection is 0. A client
// stops running when its connection ends, a server only at Shutdown. Port() is 0 for a client.

#include "engine/net/Transport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace corvel::net {

class EnetTransport final : public Transport {
public:
  // Binds a server to bindAddress:port (port 0: any free port, see Port()). Null with `error` set
  // when the address cannot be bound or the arguments are invalid.
  static std::unique_ptr<EnetTransport> Listen(uint16_t port,
                                               const std::vector<ChannelKind>& channels,
                                               const TransportLimits& limits, std::string& error,
                                               const std::string& bindAddress = "0.0.0.0");
  // Starts connecting to host:port; Poll reports Connected, or Disconnected ("timeout",
  // "refused", "channel mismatch"). Null with `error` set when the name does not resolve.
  static std::unique_ptr<EnetTransport> Connect(const std::string& host, uint16_t port,
                                                const std::vector<ChannelKind>& channels,
                                                const TransportLimits& limits, std::string& error);

  ~EnetTransport() override;
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  bool Send(ConnectionId connection, int channel, std::span<const uint8_t> data) override;
  void Disconnect(ConnectionId connection, const std::string& reason) override;
  void Poll(std::vector<TransportEvent>& out) override;
  void Shutdown() override;

  bool IsServer() const override { return server_; }
  bool IsRunning() const override;
  std::string Address(ConnectionId connection) const override;
  uint16_t Port() const override;
  int RoundTripMs(ConnectionId connection) const override;

private:
  struct Connection {
    _ENetPeer* peer = nullptr;
    bool announced = false;  // Connected was reported
    std::string reason;      // text from the peer's reason message
  };

  EnetTransport(bool server, const std::vector<ChannelKind>& channels,
                const TransportLimits& limits);
  void HandleConnect(_ENetPeer* peer, uint32_t data, std::vector<TransportEvent>& out);
  void HandleReceive(_ENetPeer* peer, int channel, std::span<const uint8_t> data,
                     std::vector<TransportEvent>& out);
  void HandleDisconnect(_ENetPeer* peer, uint32_t code, std::vector<TransportEvent>& out);
  void Announce(ConnectionId id, Connection& connection, std::vector<TransportEvent>& out);
  bool SendControl(_ENetPeer* peer, std::span<const uint8_t> message);
  void FoldHostCounters();
  Connection* Find(ConnectionId id);
  const Connection* Find(ConnectionId id) const;

  bool server_ = false;
  bool libraryHeld_ = false;
  bool shutdown_ = false;
  bool closed_ = false;  // client only: its connection ended
  bool serviceErrorLogged_ = false;
  TransportLimits limits_;
  _ENetHost* host_ = nullptr;
  std::map<ConnectionId, Connection> connections_;
  ConnectionId nextId_ = 0;
};

}  // namespace corvel::net
