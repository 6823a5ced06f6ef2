#pragma once
// A stand-in for the few ENet calls a server host makes (create a host, service it, send to and
// disconnect its peers), linked instead of the library into a fuzz target so the fuzzer plays the
// network: it queues connections, packets, disconnects and acknowledgements, and reads what the
// host sent. No socket is opened.
//
// What it keeps of ENet's behaviour is what a server can observe: peer states and their
// transitions (disconnect_later waits for acknowledgements, disconnect drops what is queued and
// ends with a DISCONNECT event once acknowledged, disconnect_now ends at once without one), sends
// refused on a peer that is not connected, on a channel it does not have or over the host's
// packet limit, the channel count clamped at connect, and packets owned by whoever ENet says.
// One host at a time.

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace corvel::fuzz::enet {

// A packet the host sent to a peer, in send order over all channels.
struct Sent {
  uint64_t connection = 0;  // Connection() of the peer when it was sent
  int channel = 0;
  uint32_t flags = 0;
  std::vector<uint8_t> data;
};

// The host enet_host_create made and enet_host_destroy has not freed, or null.
ENetHost* Host();

// Queued; each takes effect when enet_host_service reports it (so a batch can interleave with the
// host's own calls). A connection to a busy or missing slot, or a packet for a peer that cannot
// receive on that channel, is dropped then, as ENet would.
void Connect(size_t slot, size_t channels, uint32_t data, uint32_t ip, uint16_t port);
void Receive(size_t slot, int channel, std::span<const uint8_t> data);
// The far end disconnects or times out.
void RemoteDisconnect(size_t slot, uint32_t data);
// The far end acknowledges everything it was sent: a disconnect_later that waited for that sends
// its disconnect, and a disconnect in progress completes (a DISCONNECT event).
void Acknowledge(size_t slot);

// A serial, unique over the process, of the connection in `slot`; 0 when it has none.
uint64_t Connection(size_t slot);
ENetPeer* Peer(size_t slot);
// Everything sent (and flushed) to the peer in `slot` since the last call.
std::vector<Sent> TakeSent(size_t slot);
// Called with each packet just before enet_host_service reports it.
void OnReceive(std::function<void(size_t slot, uint64_t connection, int channel, std::span<const uint8_t>)> hook);

}  // namespace corvel::fuzz::enet
