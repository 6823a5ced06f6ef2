#pragma once
// The byte transport under the multiplayer layer: one endpoint, either a server that accepts many
// connections or a client with one connection to its server. Everything arrives through Poll on
// the main thread; nothing calls back from another thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvel::net {

using ConnectionId = int;
constexpr ConnectionId kInvalidConnection = -1;

enum class ChannelKind : uint8_t {
  ReliableOrdered,    // every packet arrives, in send order
  Unreliable,         // may be lost, duplicated or reordered; never split
  Reliable,           // every packet arrives, in any order
};

// The channel list every peer uses, in channel-number order. The default is the game's:
// 0 reliable ordered, 1 unreliable, 2 reliable, 3 reliable ordered.
std::vector<ChannelKind> DefaultChannels();

struct TransportEvent {
  enum class Type : uint8_t { Connected, Data, Disconnected };
  Type type = Type::Data;
  ConnectionId connection = kInvalidConnection;
  int channel = 0;
  std::vector<uint8_t> data;  // Data only
  std::string reason;         // Disconnected only: "timeout", "closed by peer", or the peer's reason
};

struct TrafficCounters {
  uint64_t bytesSent = 0;          // everything that went on the wire, transport overhead included
  uint64_t bytesReceived = 0;
  uint64_t userBytesSent = 0;      // payload bytes handed to Send
  uint64_t userBytesReceived = 0;  // payload bytes delivered by Poll
  uint64_t packetsSent = 0;
  uint64_t packetsReceived = 0;
  // Datagrams on the wire (several packets may share one); 0 where the transport has none.
  uint64_t datagramsSent = 0;
  uint64_t datagramsReceived = 0;
};

// Limits that keep one peer from making the process hold large amounts of memory.
struct TransportLimits {
  int maxConnections = 64;
  size_t maxPacketSize = 256 * 1024;       // larger packets are refused by Send and dropped on receipt
  size_t maxWaitingData = 4 * 1024 * 1024;  // per connection, data received but not yet polled
  int peersPerAddress = 8;                  // connections one IP address may hold at once
  uint32_t timeoutMs = 10000;               // a silent peer is dropped after this long
  // Half-open handshakes: a server has answered a connect request that the peer has not yet
  // completed. A forged datagram makes one for free, so they have their own small budgets and
  // time-out, and never count toward maxConnections or peersPerAddress.
  uint32_t handshakeTimeoutMs = 3000;       // a half-open handshake is dropped after this long
  int maxPendingHandshakes = 32;            // half-open handshakes held at once, all addresses
  int pendingHandshakesPerAddress = 4;      // half-open handshakes one IP address may hold
};

class Transport {
public:
  virtual ~Transport() = default;

  // Queues a packet. False (and nothing sent) for an unknown connection, a bad channel or a
  // packet over the size limit.
  virtual bool Send(ConnectionId connection, int channel, std::span<const uint8_t> data) = 0;
  // Closes a connection; the peer sees `reason`. A Disconnected event follows here too.
  virtual void Disconnect(ConnectionId connection, const std::string& reason) = 0;
  // Moves everything that arrived into `out`, in arrival order, and flushes queued sends.
  virtual void Poll(std::vector<TransportEvent>& out) = 0;
  // Closes every connection and stops; later calls do nothing.
  virtual void Shutdown() = 0;

  virtual bool IsServer() const = 0;
  virtual bool IsRunning() const = 0;
  // "host:port" of the connection's peer; empty for an unknown one.
  virtual std::string Address(ConnectionId connection) const = 0;
  // The port a server listens on (its real one when it was asked for port 0).
  virtual uint16_t Port() const = 0;
  // Round-trip time estimate in milliseconds, -1 when unknown.
  virtual int RoundTripMs(ConnectionId) const { return -1; }

  const TrafficCounters& Counters() const { return counters_; }
  const std::vector<ChannelKind>& Channels() const { return channels_; }

protected:
  // A Disconnect of our own shows up as an event at the next Poll, like the peer's would.
  void QueueLocalDisconnect(ConnectionId connection, const std::string& reason) {
    TransportEvent event;
    event.type = TransportEvent::Type::Disconnected;
    event.connection = connection;
    event.reason = reason;
    pending_.push_back(std::move(event));
  }
  void TakeLocalEvents(std::vector<TransportEvent>& out) {
    for (TransportEvent& event : pending_) out.push_back(std::move(event));
    pending_.clear();
  }

  TrafficCounters counters_;
  std::vector<ChannelKind> channels_;
  std::vector<TransportEvent> pending_;  // local events reported at the next Poll
};

}  // namespace corvel::net
