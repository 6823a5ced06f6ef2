/*
 * Replaces the ENet library inside the process: the enet_* functions run on one host whose peers
 * never touch a network. The fuzzing side queues actions for a peer slot, and enet_host_service
 * works through them in order, reporting at most one event a call and skipping those that do not
 * fit the peer's state. The other way, enet_peer_send copies a packet into its slot's queue, a
 * flush moves it to the wire, and TakeSent collects it from there. All of this lives in globals
 * without locks, and creating a host clears the queued actions, so they must be queued after it.
 */
#include "tests/fuzz/FakeEnet.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

namespace corvel::fuzz::enet {
namespace {

// One struct serves every kind; fields a kind does not use keep their defaults. Nothing is checked
// on queueing: slot, channel and size are judged when the action is served.
struct Action {
  enum class Kind : uint8_t { Connect, Receive, Disconnect, Acknowledge };
  Kind kind = Kind::Receive;
  size_t slot = 0;
  size_t channels = 0;  // Connect
  uint32_t data = 0;    // Connect, Disconnect
  ENetAddress address{};
  int channel = 0;      // Receive
  std::vector<uint8_t> bytes;
};

// What the fake must know about a peer beyond ENetPeer itself. gSlots runs parallel to
// gHost->peers, with the same index.
struct Slot {
  // 0 while the slot is disconnected.
  uint64_t connection = 0;
  bool unacknowledged = false;  // sent something the far end has not acknowledged
  std::vector<Sent> queued;     // sent, not flushed: a disconnect still drops these
  std::vector<Sent> wire;       // flushed, not yet taken
};

ENetHost* gHost = nullptr;
std::vector<Slot> gSlots;
std::deque<Action> gActions;
// Not reset with the host, so a number is not reused by a later connection, even on a new host.
uint64_t gNextConnection = 1;
std::function<void(size_t, uint64_t, int, std::span<const uint8_t>)> gOnReceive;

// The index comes from pointer arithmetic, so the peer must belong to the live host.
Slot& SlotOf(const ENetPeer* peer) { return gSlots[static_cast<size_t>(peer - gHost->peers)]; }

// enet_peer_reset_queues: queued packets go, and so do the channels.
void ResetQueues(ENetPeer* peer) {
  SlotOf(peer).queued.clear();
  peer->channelCount = 0;
}

// enet_peer_reset. peer->data stays, as in ENet: it is the application's.
void Reset(ENetPeer* peer) {
  // The wire is left alone: what was flushed before the reset can still be taken, and
  // Sent.connection tells it from the next connection's packets.
  ResetQueues(peer);
  Slot& slot = SlotOf(peer);
  slot.connection = 0;
  slot.unacknowledged = false;
  peer->state = ENET_PEER_STATE_DISCONNECTED;
  peer->eventData = 0;
}

void Flush() {
  for (Slot& slot : gSlots) {
    for (Sent& sent : slot.queued) slot.wire.push_back(std::move(sent));
    slot.queued.clear();
  }
}

// A peer in DISCONNECT_LATER still receives, because its disconnect has not been sent yet;
// enet_peer_send already refuses it.
bool CanReceive(const ENetPeer* peer) {
  return peer->state == ENET_PEER_STATE_CONNECTED || peer->state == ENET_PEER_STATE_DISCONNECT_LATER;
}

}  // namespace

ENetHost* Host() { return gHost; }

// The peer changes only when enet_host_service reaches the action. The ip is in network byte
// order, as enet_address_set_host_ip stores it.
void Connect(size_t slot, size_t channels, uint32_t data, uint32_t ip, uint16_t port) {
  Action action;
  action.kind = Action::Kind::Connect;
  action.slot = slot;
  action.channels = channels;
  action.data = data;
  action.address.host = ip;
  action.address.port = port;
  gActions.push_back(std::move(action));
}

void Receive(size_t slot, int channel, std::span<const uint8_t> data) {
  Action action;
  action.kind = Action::Kind::Receive;
  action.slot = slot;
  action.channel = channel;
  // Copied, so the caller's buffer need not outlive this call.
  action.bytes.assign(data.begin(), data.end());
  gActions.push_back(std::move(action));
}

void RemoteDisconnect(size_t slot, uint32_t data) {
  Action action;
  action.kind = Action::Kind::Disconnect;
  action.slot = slot;
  action.data = data;
  gActions.push_back(std::move(action));
}

// One acknowledgement covers everything outstanding in the slot, packets and disconnect alike.
void Acknowledge(size_t slot) {
  Action action;
  action.kind = Action::Kind::Acknowledge;
  action.slot = slot;
  gActions.push_back(std::move(action));
}

uint64_t Connection(size_t slot) { return slot < gSlots.size() ? gSlots[slot].connection : 0; }

ENetPeer* Peer(size_t slot) { return gHost != nullptr && slot < gHost->peerCount ? &gHost->peers[slot] : nullptr; }

// Hands out each flushed packet once and leaves the wire empty. Packets sent since the last flush
// are not included.
std::vector<Sent> TakeSent(size_t slot) {
  if (slot >= gSlots.size()) return {};
  return std::exchange(gSlots[slot].wire, {});
}

void OnReceive(std::function<void(size_t, uint64_t, int, std::span<const uint8_t>)> hook) {
  gOnReceive = std::move(hook);
}

}  // namespace corvel::fuzz::enet

using namespace corvel::fuzz::enet;

extern "C" {

int enet_initialize(void) { return 0; }
void enet_deinitialize(void) {}

int enet_address_set_host_ip(ENetAddress* address, const char* hostName) {
  in_addr parsed{};
  // Numeric IPv4 only: a host name fails here and leaves the address unchanged.
  if (inet_pton(AF_INET, hostName, &parsed) != 1) return -1;
  address->host = parsed.s_addr;
  return 0;
}

int enet_address_get_host_ip(const ENetAddress* address, char* hostName, size_t nameLength) {
  in_addr host{};
  host.s_addr = address->host;
  return inet_ntop(AF_INET, &host, hostName, static_cast<socklen_t>(nameLength)) != nullptr ? 0 : -1;
}

ENetPacket* enet_packet_create(const void* data, size_t dataLength, enet_uint32 flags) {
  // Zeroed memory matters: enet_peer_send reads referenceCount and enet_packet_destroy reads
  // freeCallback.
  auto* packet = static_cast<ENetPacket*>(std::calloc(1, sizeof(ENetPacket)));
  if (packet == nullptr) return nullptr;
  // The packet borrows the caller's memory, which must outlive it; enet_packet_destroy will not
  // free it.
  if (flags & ENET_PACKET_FLAG_NO_ALLOCATE) {
    packet->data = static_cast<enet_uint8*>(const_cast<void*>(data));
  } else if (dataLength > 0) {
    packet->data = static_cast<enet_uint8*>(std::malloc(dataLength));
    if (packet->data == nullptr) {
      std::free(packet);
      return nullptr;
    }
    if (data != nullptr) std::memcpy(packet->data, data, dataLength);
  }
  packet->flags = flags;
  packet->dataLength = dataLength;
  return packet;
}

void enet_packet_destroy(ENetPacket* packet) {
  if (packet == nullptr) return;
  // Before the frees, so the callback can still read the packet and its data.
  if (packet->freeCallback != nullptr) packet->freeCallback(packet);
  if (!(packet->flags & ENET_PACKET_FLAG_NO_ALLOCATE)) std::free(packet->data);
  std::free(packet);
}

ENetHost* enet_host_create(const ENetAddress* address, size_t peerCount, size_t channelLimit, enet_uint32, enet_uint32) {
  // Only one host can live at a time, since the slots and actions are global.
  if (gHost != nullptr || peerCount == 0 || peerCount > ENET_PROTOCOL_MAXIMUM_PEER_ID) return nullptr;
  auto* host = static_cast<ENetHost*>(std::calloc(1, sizeof(ENetHost)));
  if (host == nullptr) return nullptr;
  host->peers = static_cast<ENetPeer*>(std::calloc(peerCount, sizeof(ENetPeer)));
  if (host->peers == nullptr) {
    std::free(host);
    return nullptr;
  }
  host->peerCount = peerCount;
  // 0 asks for the maximum, and so does anything above it.
  if (channelLimit == 0 || channelLimit > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT)
    channelLimit = ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT;
  host->channelLimit = std::max<size_t>(channelLimit, ENET_PROTOCOL_MINIMUM_CHANNEL_COUNT);
  if (address != nullptr) host->address = *address;
  if (host->address.port == 0) host->address.port = 7777;  // "any free port"
  host->mtu = ENET_HOST_DEFAULT_MTU;
  host->duplicatePeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
  host->maximumPacketSize = ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE;
  host->maximumWaitingData = ENET_HOST_DEFAULT_MAXIMUM_WAITING_DATA;
  for (size_t i = 0; i < peerCount; ++i) {
    host->peers[i].host = host;
    host->peers[i].incomingPeerID = static_cast<enet_uint16>(i);
    host->peers[i].state = ENET_PEER_STATE_DISCONNECTED;
  }
  gHost = host;
  gSlots.assign(peerCount, Slot{});
  gActions.clear();
  return host;
}

void enet_host_destroy(ENetHost* host) {
  if (host == nullptr) return;
  if (host == gHost) {
    gHost = nullptr;
    gSlots.clear();
    gActions.clear();
  }
  std::free(host->peers);
  std::free(host);
}

void enet_host_flush(ENetHost*) { Flush(); }

// Reports the next queued action that still applies; what the host sent so far goes out first.
int enet_host_service(ENetHost* host, ENetEvent* event, enet_uint32) {
  if (host != gHost) return -1;
  Flush();
  *event = ENetEvent{};
  // A continue in the switch drops the action and tries the next in the same call, so 0 means the
  // queue ran dry. The timeout is ignored: nothing here waits.
  while (!gActions.empty()) {
    Action action = std::move(gActions.front());
    gActions.pop_front();
    if (action.slot >= host->peerCount) continue;
    ENetPeer* peer = &host->peers[action.slot];
    Slot& slot = gSlots[action.slot];
    switch (action.kind) {
      case Action::Kind::Connect:
        if (peer->state != ENET_PEER_STATE_DISCONNECTED) continue;
        peer->state = ENET_PEER_STATE_CONNECTED;
        peer->address = action.address;
        // Asking for more channels than the host allows gives the host's limit; asking for 0 gives
        // the minimum.
        peer->channelCount = std::clamp<size_t>(action.channels, ENET_PROTOCOL_MINIMUM_CHANNEL_COUNT, host->channelLimit);
        slot.connection = gNextConnection++;
        event->type = ENET_EVENT_TYPE_CONNECT;
        event->peer = peer;
        event->data = action.data;
        return 1;
      case Action::Kind::Receive: {
        if (!CanReceive(peer) || action.channel < 0 || static_cast<size_t>(action.channel) >= peer->channelCount ||
            action.bytes.size() > host->maximumPacketSize)
          continue;
        ENetPacket* packet = enet_packet_create(action.bytes.data(), action.bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet == nullptr) continue;
        // Called only for a packet that passed the checks, and before the host gets the event. The
        // host then owns the packet and must destroy it.
        if (gOnReceive) gOnReceive(action.slot, slot.connection, action.channel, action.bytes);
        event->type = ENET_EVENT_TYPE_RECEIVE;
        event->peer = peer;
        event->channelID = static_cast<enet_uint8>(action.channel);
        event->packet = packet;
        return 1;
      }
      case Action::Kind::Disconnect:
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
        event->type = ENET_EVENT_TYPE_DISCONNECT;
        event->peer = peer;
        event->data = action.data;
        // By the time the host handles the event, the slot's connection is already 0, while
        // peer->data is still there for its cleanup.
        Reset(peer);
        return 1;
      case Action::Kind::Acknowledge:
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
        // Cleared first, because the disconnect below sets it again for its own command.
        slot.unacknowledged = false;
        if (peer->state == ENET_PEER_STATE_DISCONNECT_LATER) {
          // Everything it waited for is through: now the disconnect itself goes.
          enet_peer_disconnect(peer, peer->eventData);
          continue;
        }
        // After a send and a disconnect_later it takes two acknowledgements: the first moves the
        // peer to DISCONNECTING, the second reports the event.
        if (peer->state == ENET_PEER_STATE_DISCONNECTING) {
          event->type = ENET_EVENT_TYPE_DISCONNECT;
          event->peer = peer;
          event->data = 0;
          Reset(peer);
          return 1;
        }
        continue;
    }
  }
  return 0;
}

// On -1 the packet still belongs to the caller; it is taken over only on success.
int enet_peer_send(ENetPeer* peer, enet_uint8 channelID, ENetPacket* packet) {
  if (peer->state != ENET_PEER_STATE_CONNECTED || channelID >= peer->channelCount ||
      packet->dataLength > peer->host->maximumPacketSize)
    return -1;
  Slot& slot = SlotOf(peer);
  Sent sent;
  // Stamped at send time, because the slot may hold another connection when the packet is taken.
  sent.connection = slot.connection;
  sent.channel = channelID;
  sent.flags = packet->flags;
  sent.data.assign(packet->data, packet->data + packet->dataLength);
  slot.queued.push_back(std::move(sent));
  slot.unacknowledged = true;
  // ENet owns the packet now; it is on its way, so nobody needs it any more.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  return 0;
}

void enet_peer_timeout(ENetPeer* peer, enet_uint32 timeoutLimit, enet_uint32 timeoutMinimum, enet_uint32 timeoutMaximum) {
  // Only stored: no peer of the fake times out by itself.
  peer->timeoutLimit = timeoutLimit;
  peer->timeoutMinimum = timeoutMinimum;
  peer->timeoutMaximum = timeoutMaximum;
}

void enet_peer_disconnect(ENetPeer* peer, enet_uint32 data) {
  if (peer->state == ENET_PEER_STATE_DISCONNECTING || peer->state == ENET_PEER_STATE_DISCONNECTED ||
      peer->state == ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT || peer->state == ENET_PEER_STATE_ZOMBIE)
    return;
  // Drops what was sent but not flushed; packets already on the wire stay.
  ResetQueues(peer);
  if (CanReceive(peer)) {
    peer->state = ENET_PEER_STATE_DISCONNECTING;
    peer->eventData = data;
    SlotOf(peer).unacknowledged = true;  // the disconnect command itself
  } else {
    Reset(peer);
  }
}

void enet_peer_disconnect_later(ENetPeer* peer, enet_uint32 data) {
  // With nothing outstanding there is nothing to wait for, so it becomes a plain disconnect.
  if (CanReceive(peer) && SlotOf(peer).unacknowledged) {
    peer->state = ENET_PEER_STATE_DISCONNECT_LATER;
    peer->eventData = data;
  } else {
    enet_peer_disconnect(peer, data);
  }
}

// No event follows, as in ENet.
void enet_peer_disconnect_now(ENetPeer* peer, enet_uint32) {
  if (peer->state == ENET_PEER_STATE_DISCONNECTED) return;
  Reset(peer);
}

}  // extern "C"
