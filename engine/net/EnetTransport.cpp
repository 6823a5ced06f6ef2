/*
 * Carries messages between a server and its clients over UDP with ENet, one EnetTransport per
 * host. Listen or Connect builds a ready transport; after that Poll does the network work, turning
 * ENet's events into Connected, Data and Disconnected events, while Send and Disconnect only
 * queue. One channel past the user's own is kept for control messages: the server's accept and the
 * text of a disconnect reason. On a server, connect requests first pass Intercept, which rations
 * the peer slots that half-open handshakes may hold. Shutdown is final, and the calls after it do
 * nothing or report failure.
 */
#include "engine/net/EnetTransport.h"

#include "engine/core/Log.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace corvel::net {

namespace {

// ENet keeps process-wide state; the last transport to go releases it.
std::mutex gLibraryMutex;
// Counts the transports that hold the library; read and changed only under gLibraryMutex.
int gLibraryUsers = 0;

// A failed initialisation leaves the count unchanged, so the caller must pair ReleaseLibrary only
// with a true result. Transports remember that in libraryHeld_.
bool AcquireLibrary(std::string& error) {
  std::lock_guard<std::mutex> lock(gLibraryMutex);
  if (gLibraryUsers == 0 && enet_initialize() != 0) {
    error = "ENet could not be initialised";
    return false;
  }
  ++gLibraryUsers;
  return true;
}

void ReleaseLibrary() {
  std::lock_guard<std::mutex> lock(gLibraryMutex);
  if (--gLibraryUsers == 0) enet_deinitialize();
}

// Disconnect data words. 0 is what ENet reports for a peer that went silent.
enum DisconnectCode : uint32_t {
  kCodeTimeout = 0,
  kCodeClosed = 1,
  kCodeRefused = 2,
  kCodeChannelMismatch = 3,
};

// A code this build does not know reads like kCodeClosed.
const char* CodeReason(uint32_t code) {
  switch (code) {
    case kCodeTimeout: return "timeout";
    case kCodeRefused: return "refused";
    case kCodeChannelMismatch: return "channel mismatch";
    default: return "closed by peer";
  }
}

// First byte of a message on the control channel.
constexpr uint8_t kControlAccept = 1;
// The reason's text follows this byte, without a terminator: "bye" makes a message of 4 bytes.
constexpr uint8_t kControlReason = 2;
constexpr size_t kMaxReasonBytes = 255;
constexpr size_t kMaxControlBytes = 1 + kMaxReasonBytes;

// Bumped when the control messages change, so mismatched builds refuse each other.
constexpr uint8_t kWireVersion = 1;

// FNV-1a over the version and the channel kinds, sent as the connect data word.
uint32_t Fingerprint(const std::vector<ChannelKind>& channels) {
  uint32_t hash = 2166136261u;
  auto mix = [&hash](uint8_t byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  mix(kWireVersion);
  // The count fits a byte because Validate allows at most 254 channels. The kinds are mixed in
  // order, so the same kinds in another order give another fingerprint.
  mix(static_cast<uint8_t>(channels.size()));
  for (ChannelKind kind : channels) mix(static_cast<uint8_t>(kind));
  return hash;
}

// Unsequenced packets are delivered even when they arrive out of order. The fragment flag matters
// for packets too big for one datagram, which ENet would otherwise send reliably.
enet_uint32 PacketFlags(ChannelKind kind) {
  if (kind == ChannelKind::Unreliable)
    return ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  return ENET_PACKET_FLAG_RELIABLE;
}

// peer->data holds the connection id plus one, so null means "not a connection of ours" (refused
// or already closed on this side).
void* Tag(ConnectionId id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id) + 1); }

// Undoes Tag: id 0 is stored as 1 and comes back as 0, while null gives kInvalidConnection.
ConnectionId IdOf(const ENetPeer* peer) {
  if (peer == nullptr || peer->data == nullptr) return kInvalidConnection;
  return static_cast<ConnectionId>(reinterpret_cast<intptr_t>(peer->data) - 1);
}

bool Validate(const std::vector<ChannelKind>& channels, const TransportLimits& limits,
              std::string& error) {
  // The extra one is the control channel, so ENet's limit of 255 leaves 254 for the user.
  if (channels.empty() || channels.size() + 1 > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT) {
    error = Str("channel count must be 1 to ", ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT - 1);
    return false;
  }
  if (limits.maxConnections < 1 || limits.maxConnections >= ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    error = Str("maxConnections must be 1 to ", ENET_PROTOCOL_MAXIMUM_PEER_ID - 1);
    return false;
  }
  // With 0, ExpireHandshakes would drop every half-open handshake at the end of the Poll that
  // received it.
  if (limits.handshakeTimeoutMs == 0) {
    error = "handshakeTimeoutMs must be positive";
    return false;
  }
  // A per-address limit of 0 would send AdmitHandshake into its replacing branch with nothing
  // pending, and it would reset slot 0, whoever holds it.
  if (limits.maxPendingHandshakes < 1 || limits.pendingHandshakesPerAddress < 1) {
    error = "maxPendingHandshakes and pendingHandshakesPerAddress must be at least 1";
    return false;
  }
  return true;
}

// A datagram for no peer yet whose first command is a whole CONNECT: the start of a handshake.
// Anything else of that kind ENet drops by itself.
bool ParseConnect(const uint8_t* data, size_t length, uint32_t& connectId) {
  if (data == nullptr || length < sizeof(enet_uint16)) return false;
  // The first two bytes, high byte first, hold the peer id with flag and session bits above it;
  // the masks below strip those.
  const auto word = static_cast<uint16_t>((data[0] << 8) | data[1]);
  const uint16_t peerId = word & static_cast<uint16_t>(~(ENET_PROTOCOL_HEADER_FLAG_MASK |
                                                          ENET_PROTOCOL_HEADER_SESSION_MASK));
  // The highest peer id means the sender has no peer here yet. Compressed datagrams cannot be read
  // at this point, and these hosts set no compressor.
  if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID || (word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0)
    return false;
  // The sent time is optional: the header takes 4 bytes with it and 2 without, and the first
  // command starts right after.
  const size_t headerSize = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0
                                ? sizeof(ENetProtocolHeader)
                                : offsetof(ENetProtocolHeader, sentTime);
  if (length < headerSize + sizeof(ENetProtocolConnect)) return false;
  ENetProtocolConnect connect;
  // Copied out because the command may lie at any alignment in the receive buffer.
  std::memcpy(&connect, data + headerSize, sizeof(connect));
  if ((connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
    return false;
  const uint32_t channelCount = ENET_NET_TO_HOST_32(connect.channelCount);
  if (channelCount < ENET_PROTOCOL_MINIMUM_CHANNEL_COUNT ||
      channelCount > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT)
    return false;
  connectId = connect.connectID;  // ENet keeps and compares it as sent
  return true;
}

// ENet's interceptor has no user pointer: the server being serviced on this thread is the one.
thread_local EnetTransport* tServicing = nullptr;

// Names the transport whose host is being serviced for as long as the scope lives. The previous
// value comes back at the end, so nested scopes and early exits leave tServicing right.
class ServicingScope {
public:
  explicit ServicingScope(EnetTransport* transport) : outer_(tServicing) { tServicing = transport; }
  ~ServicingScope() { tServicing = outer_; }
  ServicingScope(const ServicingScope&) = delete;
  ServicingScope& operator=(const ServicingScope&) = delete;

private:
  EnetTransport* outer_;
};

constexpr uint32_t kHandshakeReportMs = 10000;

// A null address lets the system choose the local port, as a client wants. The two zeros leave
// bandwidth unlimited in both directions. Returns null when ENet cannot create or bind the socket.
ENetHost* CreateHost(const ENetAddress* address, size_t peers, size_t channelCount,
                     const TransportLimits& limits) {
  ENetHost* host = enet_host_create(address, peers, channelCount, 0, 0);
  if (host == nullptr) return nullptr;
  // Control messages must fit whatever the user limit is; Send and receipt enforce the user one.
  host->maximumPacketSize = std::max(limits.maxPacketSize, kMaxControlBytes);
  host->maximumWaitingData = limits.maxWaitingData;
  // How many peers ENet takes from one address. Listen raises it to make room for pending
  // handshakes.
  host->duplicatePeers = static_cast<size_t>(std::max(limits.peersPerAddress, 1));
  return host;
}

}  // namespace

EnetTransport::EnetTransport(bool server, const std::vector<ChannelKind>& channels,
                             const TransportLimits& limits)
    : server_(server), limits_(limits) {
  channels_ = channels;
}

EnetTransport::~EnetTransport() { Shutdown(); }

std::unique_ptr<EnetTransport> EnetTransport::Listen(uint16_t port,
                                                     const std::vector<ChannelKind>& channels,
                                                     const TransportLimits& limits,
                                                     std::string& error,
                                                     const std::string& bindAddress) {
  if (!Validate(channels, limits, error)) return nullptr;
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    error = Str("not an IPv4 address: ", bindAddress);
    return nullptr;
  }
  address.port = port;
  std::unique_ptr<EnetTransport> transport(new EnetTransport(true, channels, limits));
  if (!AcquireLibrary(error)) return nullptr;
  // From here on an early return destroys the transport, and its Shutdown gives the library back.
  transport->libraryHeld_ = true;
  // Half-open handshakes get slots of their own, as many as ENet's peer ids leave room for; with
  // none left they share the spare one.
  const int pendingSlots = std::min(limits.maxPendingHandshakes,
                                    ENET_PROTOCOL_MAXIMUM_PEER_ID - 1 - limits.maxConnections);
  // With maxConnections 4000 and maxPendingHandshakes 200, 4095 - 1 - 4000 leaves 94 pending
  // slots. With 4094 connections none are left, and the budget of 1 stands for the spare slot.
  transport->pendingBudget_ = std::max(pendingSlots, 1);
  // The spare slot lets a client finish its handshake with a full server, so HandleConnect can
  // refuse it with a code instead of leaving it to time out. In the example above 4000 + 1 + 94
  // fills ENet's 4095 exactly.
  const size_t slots = static_cast<size_t>(limits.maxConnections) + 1 + pendingSlots;
  transport->host_ = CreateHost(&address, slots, channels.size() + 1, limits);
  if (transport->host_ == nullptr) {
    error = Str("cannot bind UDP ", bindAddress, ":", port);
    return nullptr;
  }
  // ENet counts half-open and connected peers of an address together, so it gets the sum of both
  // limits. AdmitHandshake and HandleConnect then apply each limit on its own.
  transport->host_->duplicatePeers = static_cast<size_t>(std::max(limits.peersPerAddress, 1)) +
                                     static_cast<size_t>(limits.pendingHandshakesPerAddress);
  transport->host_->intercept = &EnetTransport::Intercept;
  // One record per peer slot, under the same index as host_->peers.
  transport->handshakes_.resize(transport->host_->peerCount);
  LogInfo(Str("net: listening on ", bindAddress, ":", transport->Port()));
  return transport;
}

// Returns while the handshake is still under way. The outcome comes from Poll: Connected once the
// server accepts, or Disconnected when it refuses or stays silent.
std::unique_ptr<EnetTransport> EnetTransport::Connect(const std::string& host, uint16_t port,
                                                      const std::vector<ChannelKind>& channels,
                                                      const TransportLimits& limits,
                                                      std::string& error) {
  if (!Validate(channels, limits, error)) return nullptr;
  std::unique_ptr<EnetTransport> transport(new EnetTransport(false, channels, limits));
  if (!AcquireLibrary(error)) return nullptr;
  transport->libraryHeld_ = true;
  ENetAddress address{};
  if (enet_address_set_host(&address, host.c_str()) != 0) {
    error = Str("cannot resolve ", host);
    return nullptr;
  }
  address.port = port;
  transport->host_ = CreateHost(nullptr, 1, channels.size() + 1, limits);
  if (transport->host_ == nullptr) {
    error = "cannot create a UDP socket";
    return nullptr;
  }
  ENetPeer* peer =
      enet_host_connect(transport->host_, &address, channels.size() + 1, Fingerprint(channels));
  if (peer == nullptr) {
    error = Str("cannot connect to ", host, ":", port);
    return nullptr;
  }
  // Before the first service, so the handshake's resends obey it too.
  enet_peer_timeout(peer, 0, limits.timeoutMs, limits.timeoutMs);
  const ConnectionId id = transport->nextId_++;
  peer->data = Tag(id);
  // Not announced yet, so Send refuses this connection until the server's accept or first data
  // arrives.
  transport->connections_[id] = Connection{peer, false, {}};
  // Sends the connect request now rather than at the first Poll.
  enet_host_flush(transport->host_);
  return transport;
}

// True means queued, not delivered. Sending works only after the connection was announced, which a
// client reaches later than the server.
bool EnetTransport::Send(ConnectionId connection, int channel, std::span<const uint8_t> data) {
  if (shutdown_) return false;
  Connection* target = Find(connection);
  if (target == nullptr || !target->announced) return false;
  if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return false;
  if (data.size() > limits_.maxPacketSize) return false;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), PacketFlags(channels_[channel]));
  if (packet == nullptr) return false;
  // ENet owns the packet only when the send succeeds; after a failure it must be destroyed here.
  if (enet_peer_send(target->peer, static_cast<enet_uint8>(channel), packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  counters_.userBytesSent += data.size();
  ++counters_.packetsSent;
  return true;
}

// The id is dead as soon as this returns, while ENet finishes the goodbye during later Polls. The
// peer gets at most 255 bytes of the reason; the local side keeps it whole.
void EnetTransport::Disconnect(ConnectionId connection, const std::string& reason) {
  if (shutdown_) return;
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  ENetPeer* peer = it->second.peer;
  // Without its tag the peer belongs to no connection, so data still arriving from it is ignored
  // and HandleDisconnect raises no event for it.
  peer->data = nullptr;
  if (peer->state == ENET_PEER_STATE_CONNECTED) {
    if (!reason.empty()) {
      std::vector<uint8_t> message{kControlReason};
      const size_t length = std::min(reason.size(), kMaxReasonBytes);
      message.insert(message.end(), reason.begin(), reason.begin() + static_cast<long>(length));
      SendControl(peer, message);
    }
    // Waits until everything queued, the reason included, is acknowledged.
    enet_peer_disconnect_later(peer, kCodeClosed);
  } else {
    enet_peer_disconnect(peer, kCodeClosed);
  }
  connections_.erase(it);
  // A client has just this one connection, so IsRunning turns false. Poll still works, which lets
  // the queued goodbye go out.
  if (!server_) closed_ = true;
  // HandleDisconnect will stay silent about this id, so its end is passed on here.
  QueueLocalDisconnect(connection, reason);
}

// Never blocks: it takes what has already arrived, then does the upkeep and sends what is queued.
// New events are appended to `out`.
void EnetTransport::Poll(std::vector<TransportEvent>& out) {
  if (shutdown_) return;
  TakeLocalEvents(out);
  // Must cover the service loop, because Intercept runs inside enet_host_service and finds its
  // transport through it.
  const ServicingScope servicing(this);
  ENetEvent event;
  for (;;) {
    const int result = enet_host_service(host_, &event, 0);
    if (result < 0) {
      // Logged once per transport, since a broken socket would fail again at each Poll.
      if (!serviceErrorLogged_) LogWarning("net: ENet service failed on the socket");
      serviceErrorLogged_ = true;
      break;
    }
    if (result == 0) break;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        HandleConnect(event.peer, event.data, out);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        // The span points into the packet destroyed on the next line, so HandleReceive copies what
        // it keeps.
        HandleReceive(event.peer, event.channelID,
                      std::span<const uint8_t>(event.packet->data, event.packet->dataLength), out);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        HandleDisconnect(event.peer, event.data, out);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  // Only a server has handshake records; on a client handshakes_ is empty. Running after the loop
  // spares handshakes that were completed in it.
  if (server_) {
    ExpireHandshakes();
    ReportHandshakes();
  }
  // Sends what the handlers queued, such as accepts, without waiting for the next Poll.
  enet_host_flush(host_);
  FoldHostCounters();
}

// Safe to call twice, and also for a transport whose host was never created. Packets still queued
// are dropped rather than delivered.
void EnetTransport::Shutdown() {
  if (shutdown_) return;
  shutdown_ = true;
  if (host_ != nullptr) {
    // No waiting for acknowledgements: the peer in this process may not be polled meanwhile.
    for (size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* peer = &host_->peers[i];
      // Sends one unacknowledged notice and frees the slot at once, without an event.
      if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, kCodeClosed);
    }
    // The totals live in the host, so they are taken before it is destroyed.
    FoldHostCounters();
    enet_host_destroy(host_);
    host_ = nullptr;
  }
  connections_.clear();
  pending_.clear();
  // Comes after the host is gone, since the last release shuts ENet down.
  if (libraryHeld_) ReleaseLibrary();
  libraryHeld_ = false;
}

bool EnetTransport::IsRunning() const { return !shutdown_ && !closed_; }

std::string EnetTransport::Address(ConnectionId connection) const {
  const Connection* c = Find(connection);
  if (c == nullptr) return {};
  char ip[64] = {};
  if (enet_address_get_host_ip(&c->peer->address, ip, sizeof(ip)) != 0) return {};
  return Str(ip, ":", c->peer->address.port);
}

uint16_t EnetTransport::Port() const {
  return server_ && host_ != nullptr ? host_->address.port : 0;
}

// -1 for an unknown or not yet announced connection, which sets it apart from a measured 0.
int EnetTransport::RoundTripMs(ConnectionId connection) const {
  const Connection* c = Find(connection);
  if (c == nullptr || !c->announced) return -1;
  return static_cast<int>(c->peer->roundTripTime);
}

void EnetTransport::HandleConnect(ENetPeer* peer, uint32_t data, std::vector<TransportEvent>& out) {
  if (!server_) return;  // the client waits for the server's accept
  // The new peer is not in connections_ yet, so with peersPerAddress 2 the third connection finds
  // 2 and is refused.
  const auto fromSameAddress = [&] {
    return std::count_if(connections_.begin(), connections_.end(), [&](const auto& entry) {
      return entry.second.peer->address.host == peer->address.host;
    });
  };
  // kCodeClosed stands for "no refusal" here. The fingerprint is tested first, so a mismatched
  // client learns that even from a full server.
  uint32_t refusal = kCodeClosed;
  if (data != Fingerprint(channels_)) {
    refusal = kCodeChannelMismatch;
  } else if (connections_.size() >= static_cast<size_t>(limits_.maxConnections) ||
             fromSameAddress() >= std::max(limits_.peersPerAddress, 1)) {
    refusal = kCodeRefused;
  }
  if (refusal != kCodeClosed) {
    char ip[64] = {};
    enet_address_get_host_ip(&peer->address, ip, sizeof(ip));
    LogInfo(Str("net: refused ", ip, ":", peer->address.port, " (", CodeReason(refusal), ")"));
    peer->data = nullptr;
    // ENet's default would keep the slot up to 30 s for a client that never acknowledges.
    enet_peer_timeout(peer, 0, limits_.timeoutMs, limits_.timeoutMs);
    // The code travels as the disconnect data word, which the client's HandleDisconnect turns into
    // a reason.
    enet_peer_disconnect(peer, refusal);
    return;
  }
  const ConnectionId id = nextId_++;
  peer->data = Tag(id);
  // With minimum and maximum equal, ENet gives up once a reliable packet has gone unacknowledged
  // for timeoutMs, however often it was resent.
  enet_peer_timeout(peer, 0, limits_.timeoutMs, limits_.timeoutMs);
  Connection& connection = connections_[id];
  connection.peer = peer;
  const uint8_t accept = kControlAccept;
  SendControl(peer, std::span<const uint8_t>(&accept, 1));
  Announce(id, connection, out);
}

void EnetTransport::HandleReceive(ENetPeer* peer, int channel, std::span<const uint8_t> data,
                                  std::vector<TransportEvent>& out) {
  const ConnectionId id = IdOf(peer);
  Connection* connection = Find(id);
  // Packets from refused or locally closed peers end here.
  if (connection == nullptr) return;
  // User channels are numbered from 0, so with two of them the control channel is 2.
  const int controlChannel = static_cast<int>(channels_.size());
  if (channel == controlChannel) {
    if (data.empty()) return;
    if (data[0] == kControlAccept && !server_) {
      Announce(id, *connection, out);
    } else if (data[0] == kControlReason) {
      const size_t length = std::min(data.size() - 1, kMaxReasonBytes);
      // Kept until the disconnect itself arrives; HandleDisconnect prefers this text to the one
      // for the code.
      connection->reason.assign(reinterpret_cast<const char*>(data.data() + 1), length);
    }
    return;
  }
  if (channel < 0 || channel > controlChannel) return;
  // The server sends nothing before accepting, so data also means accepted (it may overtake the
  // accept message, which travels on another channel).
  Announce(id, *connection, out);
  // ENet's own limit is never below 256 bytes, so with a maxPacketSize of 100 a 200-byte packet
  // gets this far. It is dropped without an event and not counted.
  if (data.size() > limits_.maxPacketSize) return;
  counters_.userBytesReceived += data.size();
  ++counters_.packetsReceived;
  TransportEvent event;
  event.type = TransportEvent::Type::Data;
  event.connection = id;
  event.channel = channel;
  event.data.assign(data.begin(), data.end());
  out.push_back(std::move(event));
}

void EnetTransport::HandleDisconnect(ENetPeer* peer, uint32_t code,
                                     std::vector<TransportEvent>& out) {
  // Read before the tag is cleared. ENet reuses peer slots, and a tag left behind would point at a
  // connection that is gone.
  const ConnectionId id = IdOf(peer);
  peer->data = nullptr;
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  TransportEvent event;
  event.type = TransportEvent::Type::Disconnected;
  event.connection = id;
  // A peer that went silent has code 0 and no text, so its reason is "timeout".
  event.reason = it->second.reason.empty() ? CodeReason(code) : it->second.reason;
  connections_.erase(it);
  if (!server_) closed_ = true;
  out.push_back(std::move(event));
}

void EnetTransport::Announce(ConnectionId id, Connection& connection,
                             std::vector<TransportEvent>& out) {
  // Both the accept and any data call this, so only the first of them raises the Connected event.
  if (connection.announced) return;
  connection.announced = true;
  TransportEvent event;
  event.type = TransportEvent::Type::Connected;
  event.connection = id;
  out.push_back(std::move(event));
}

// Goes past the user's size limit and is not counted in the user byte and packet counters.
bool EnetTransport::SendControl(ENetPeer* peer, std::span<const uint8_t> message) {
  ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer, static_cast<enet_uint8>(channels_.size()), packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

// An empty address counts all half-open handshakes; one that cannot be parsed counts none.
size_t EnetTransport::PendingHandshakes(const std::string& fromIp) const {
  if (!server_ || host_ == nullptr) return 0;
  ENetAddress from{};
  if (!fromIp.empty() && enet_address_set_host_ip(&from, fromIp.c_str()) != 0) return 0;
  size_t count = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& peer = host_->peers[i];
    count += peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT &&
             (fromIp.empty() || peer.address.host == from.host);
  }
  return count;
}

int EnetTransport::Intercept(ENetHost* host, ENetEvent*) {
  EnetTransport* self = tServicing;
  uint32_t connectId = 0;
  // Returning 0 lets ENet handle the datagram as usual. Only the start of a handshake on the host
  // being serviced is judged further.
  if (self == nullptr || self->host_ != host ||
      !ParseConnect(host->receivedData, host->receivedDataLength, connectId))
    return 0;
  // 1: ENet skips the datagram.
  const ENetAddress& from = host->receivedAddress;
  return self->AdmitHandshake(from.host, from.port, connectId) ? 0 : 1;
}

// One pass over the peer slots per connect request: a few hundred comparisons, no allocation
// (scratch_ keeps its capacity).
bool EnetTransport::AdmitHandshake(uint32_t fromHost, uint16_t fromPort, uint32_t connectId) {
  // True lets ENet handle the request, false drops it. An address at its connection limit is
  // ignored, one at its pending limit replaces its own oldest handshake, and otherwise a free
  // place is used. Only when all places are taken must another address give one up.
  int established = 0;
  int pendingHere = 0;
  int pendingAll = 0;
  size_t oldestHere = 0;
  uint64_t oldestHereSerial = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& peer = host_->peers[i];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED) continue;
    const bool here = peer.address.host == fromHost;
    // A resend of a request ENet already holds, which ENet ignores itself: nothing to decide.
    if (here && peer.address.port == fromPort && peer.connectID == connectId) return true;
    // Whatever is in use but not half-open counts as established, including peers that are still
    // disconnecting.
    if (peer.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
      established += here ? 1 : 0;
      continue;
    }
    ++pendingAll;
    if (!here) continue;
    const uint64_t serial = Track(i).serial;
    // Serials give the age, because several handshakes can start within the same millisecond.
    if (pendingHere++ == 0 || serial < oldestHereSerial) {
      oldestHere = i;
      oldestHereSerial = serial;
    }
  }
  if (established >= std::max(limits_.peersPerAddress, 1)) {
    ++handshakeCounts_.ignored;
    return false;
  }
  // With a limit of 2 and serials 7 and 9 held, 7 is dropped and the new request takes its place,
  // so the address stays at 2.
  if (pendingHere >= limits_.pendingHandshakesPerAddress) {
    DropHandshake(oldestHere);
    ++handshakeCounts_.replaced;
    return true;
  }
  if (pendingAll < pendingBudget_) return true;

  // Every pending slot is taken: room comes from the address holding the most.
  scratch_.clear();
  for (size_t i = 0; i < host_->peerCount; ++i) {
    if (host_->peers[i].state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT)
      scratch_.push_back({host_->peers[i].address.host, Track(i).serial, i});
  }
  // Puts each address's handshakes side by side, oldest first, so the start of a run is that
  // address's oldest.
  std::sort(scratch_.begin(), scratch_.end(), [](const Pending& a, const Pending& b) {
    return a.host != b.host ? a.host < b.host : a.serial < b.serial;
  });
  size_t busiest = 0;  // index into scratch_ of the chosen address's oldest
  int busiestCount = 0;
  for (size_t run = 0; run < scratch_.size();) {
    size_t end = run;
    while (end < scratch_.size() && scratch_[end].host == scratch_[run].host) ++end;
    const int count = static_cast<int>(end - run);
    // Between addresses holding equally many, the one whose oldest handshake came first gives way.
    if (count > busiestCount ||
        (count == busiestCount && scratch_[run].serial < scratch_[busiest].serial)) {
      busiest = run;
      busiestCount = count;
    }
    run = end;
  }
  // The newcomer must hold fewer than the busiest. If that one holds 3 and the newcomer 1, they
  // end at 2 and 2; if both hold 1, the request is ignored. An address with nothing pending
  // therefore gets a place.
  if (busiestCount <= pendingHere) {
    ++handshakeCounts_.ignored;
    return false;
  }
  DropHandshake(scratch_[busiest].slot);
  ++handshakeCounts_.replaced;
  return true;
}

// Gives the slot's record, starting a new one at first sight or when the slot now holds another
// handshake. A resend has the same connect id, host and port, so it keeps its age. Call it only
// for half-open slots.
const EnetTransport::Handshake& EnetTransport::Track(size_t slot) {
  const ENetPeer& peer = host_->peers[slot];
  Handshake& handshake = handshakes_[slot];
  if (!handshake.tracked || handshake.connectId != peer.connectID ||
      handshake.host != peer.address.host || handshake.port != peer.address.port) {
    handshake = Handshake{true, peer.connectID, peer.address.host, peer.address.port,
                          host_->serviceTime, handshakeSerial_++};
  }
  return handshake;
}

void EnetTransport::DropHandshake(size_t slot) {
  // Frees the slot silently: no packet goes out and no event follows. No connection is lost, since
  // ids are given only in HandleConnect.
  enet_peer_reset(&host_->peers[slot]);
  handshakes_[slot].tracked = false;
}

void EnetTransport::ExpireHandshakes() {
  const uint32_t now = host_->serviceTime;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    if (host_->peers[i].state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
      // The handshake finished or went away, so the next one in this slot must start with a fresh
      // record.
      handshakes_[i].tracked = false;
      continue;
    }
    if (now - Track(i).since >= limits_.handshakeTimeoutMs) {
      DropHandshake(i);
      ++handshakeCounts_.expired;
    }
  }
}

// A flood would otherwise write a line per forged datagram.
void EnetTransport::ReportHandshakes() {
  if (!handshakeCounts_.Any()) return;
  const uint32_t now = host_->serviceTime;
  // The first report goes out at once, later ones at least 10 seconds apart. Counts keep adding up
  // in between.
  if (handshakesReported_ && now - lastHandshakeReport_ < kHandshakeReportMs) return;
  const HandshakeCounts& c = handshakeCounts_;
  const std::string line =
      Str("net: half-open handshakes: ", c.ignored, " connect requests ignored, ", c.replaced,
          " replaced, ", c.expired, " timed out; ", PendingHandshakes(), " held");
  // Timeouts alone are ordinary and logged as information; ignored or replaced requests mean the
  // limits were reached.
  if (c.ignored + c.replaced > 0) LogWarning(line);
  else LogInfo(line);
  handshakeCounts_ = {};
  handshakesReported_ = true;
  lastHandshakeReport_ = now;
}

void EnetTransport::FoldHostCounters() {
  if (host_ == nullptr) return;
  // ENet's totals are 32-bit; taking them every Poll keeps them from wrapping.
  counters_.bytesSent += host_->totalSentData;
  counters_.bytesReceived += host_->totalReceivedData;
  counters_.datagramsSent += host_->totalSentPackets;
  counters_.datagramsReceived += host_->totalReceivedPackets;
  // Zeroed so that the next call adds only what is new.
  host_->totalSentData = 0;
  host_->totalReceivedData = 0;
  host_->totalSentPackets = 0;
  host_->totalReceivedPackets = 0;
}

// Null once the connection is erased, so callers test the result before use.
EnetTransport::Connection* EnetTransport::Find(ConnectionId id) {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : &it->second;
}

const EnetTransport::Connection* EnetTransport::Find(ConnectionId id) const {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : &it->second;
}

}  // namespace corvel::net
