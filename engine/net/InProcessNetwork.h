#pragma once
// A network inside one process, for tests and for the host's own client: endpoints made by
// Listen and Connect exchange packets through this hub, on a virtual clock, with a seeded fault
// model per channel kind. Nothing here touches a socket or the wall clock.
//
// Delivery: a packet sent at hub time t with delay d reaches the receiver's first Poll at which
// Now() >= t + d; with no delay that is its next Poll. Packets due by the same Poll arrive by due
// time, then send order.
//
// Faults (SetFaults, per channel kind; one generator seeded by the constructor draws them all, so
// a seed and the same calls give the same run):
//   delayMs + jitterMs   every channel: delay + uniform [0, jitter) per packet. A reliable packet
//                        is never due before an earlier one of its channel, so reliable channels
//                        stay complete and in order whatever the jitter.
//   loss, duplicate      unreliable channels only: dropped / delivered twice (each copy with its
//                        own delay).
//   reorder              unreliable channels only: the packet is held back and goes out just
//                        after the next packet its sender sends on that channel, or at the
//                        sender's next Poll, whichever is first.
//
// Connections: Connected appears on both sides at their next Poll. An unknown name, a server at
// maxConnections or a different channel list gives the client Disconnected ("refused", "refused",
// "channel mismatch"). Disconnect and endpoint destruction reach the peer after every reliable
// packet sent before them ("closed by peer" when destroyed or when the reason is empty).
//
// Limits: maxPacketSize (Send refuses larger, receipt drops larger) and maxConnections; the other
// limits guard against remote peers and do not apply here.
//
// Counters: each data packet counts kPacketOverhead bytes on top of its payload on the wire.
// Addresses read "name:port" for servers and "inproc:port" for clients, ports being handed out by
// the hub from 1; Port() is 0 for a client, as for a socket transport.
//
// The hub may be destroyed before its endpoints; they then stop.

#include "engine/net/Transport.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace corvel::net {

class InProcessTransport;

class InProcessNetwork {
public:
  struct FaultModel {
    double loss = 0;       // probability, unreliable channels
    double duplicate = 0;  // probability, unreliable channels
    double reorder = 0;    // probability, unreliable channels
    double delayMs = 0;
    double jitterMs = 0;
  };

  static constexpr size_t kPacketOverhead = 8;

  explicit InProcessNetwork(uint32_t seed);
  ~InProcessNetwork();
  InProcessNetwork(const InProcessNetwork&) = delete;
  InProcessNetwork& operator=(const InProcessNetwork&) = delete;

  // A server reachable under `name`; null when the name is taken or the channel list is empty.
  std::unique_ptr<Transport> Listen(const std::string& name,
                                    const std::vector<ChannelKind>& channels,
                                    const TransportLimits& limits = {});
  // A client of the server called `name` (see the header comment for refusals).
  std::unique_ptr<Transport> Connect(const std::string& name,
                                     const std::vector<ChannelKind>& channels,
                                     const TransportLimits& limits = {});

  void SetFaults(ChannelKind kind, const FaultModel& faults);
  const FaultModel& Faults(ChannelKind kind) const;
  // Moves the virtual clock; packets come due at the receivers' next Poll.
  void Advance(double seconds);
  double Now() const;

private:
  friend class InProcessTransport;

  struct Held {
    int64_t dueUs = 0;
    std::vector<uint8_t> data;
  };
  // One direction of a connection: where its packets go and what keeps them in order.
  struct Pipe {
    uint32_t toEndpoint = 0;
    ConnectionId toConnection = kInvalidConnection;
    std::vector<int64_t> lastDueUs;  // per channel, reliable channels only
    int64_t lastReliableDueUs = 0;
    std::map<int, Held> held;  // per unreliable channel, a packet waiting to be overtaken
  };
  using PipeKey = std::pair<uint32_t, ConnectionId>;   // sender endpoint, its connection
  using ArrivalKey = std::pair<int64_t, uint64_t>;     // due time, send order

  uint32_t Register(InProcessTransport* endpoint);
  void Unregister(uint32_t endpoint);
  void Transmit(uint32_t from, ConnectionId connection, int channel, ChannelKind kind,
                std::span<const uint8_t> data);
  // Tells the peer (after the reliable data in flight) and forgets both directions.
  void Close(uint32_t from, ConnectionId connection, const std::string& reason);
  void Flush(uint32_t from);
  void Collect(uint32_t endpoint, std::vector<TransportEvent>& out);
  void Enqueue(uint32_t to, int64_t dueUs, TransportEvent event);
  void EnqueueData(uint32_t to, ConnectionId connection, int channel, int64_t dueUs,
                   std::vector<uint8_t> data);

  uint64_t NextRandom();
  bool Chance(double probability);
  int64_t DrawDelayUs(const FaultModel& faults);

  uint64_t rngState_;
  int64_t nowUs_ = 0;
  uint64_t nextSequence_ = 0;
  uint32_t nextEndpoint_ = 1;
  uint16_t nextPort_ = 1;
  std::array<FaultModel, 3> faults_{};
  std::map<uint32_t, InProcessTransport*> endpoints_;
  std::map<std::string, uint32_t> listeners_;
  std::map<PipeKey, Pipe> pipes_;
  std::map<uint32_t, std::map<ArrivalKey, TransportEvent>> inbound_;
};

}  // namespace corvel::net
