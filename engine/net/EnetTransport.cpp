#include "engine/net/EnetTransport.h"

#include "engine/core/Log.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace corvel::net {

namespace {

// ENet keeps process-wide state; the last transport to go releases it.
std::mutex gLibraryMutex;
int gLibraryUsers = 0;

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
  mix(static_cast<uint8_t>(channels.size()));
  for (ChannelKind kind : channels) mix(static_cast<uint8_t>(kind));
  return hash;
}

enet_uint32 PacketFlags(ChannelKind kind) {
  if (kind == ChannelKind::Unreliable)
    return ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  return ENET_PACKET_FLAG_RELIABLE;
}

// peer->data holds the connection id plus one, so null means "not a connection of ours" (refused
// or already closed on this side).
void* Tag(ConnectionId id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id) + 1); }

ConnectionId IdOf(const ENetPeer* peer) {
  if (peer == nullptr || peer->data == nullptr) return kInvalidConnection;
  return static_cast<ConnectionId>(reinterpret_cast<intptr_t>(peer->data) - 1);
}

bool Validate(const std::vector<ChannelKind>& channels, const TransportLimits& limits,
              std::string& error) {
  if (channels.empty() || channels.size() + 1 > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT) {
    error = Str("channel count must be 1 to ", ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT - 1);
    return false;
  }
  if (limits.maxConnections < 1 || limits.maxConnections >= ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    error = Str("maxConnections must be 1 to ", ENET_PROTOCOL_MAXIMUM_PEER_ID - 1);
    return false;
  }
  return true;
}

ENetHost* CreateHost(const ENetAddress* address, size_t peers, size_t channelCount,
                     const TransportLimits& limits) {
  ENetHost* host = enet_host_create(address, peers, channelCount, 0, 0);
  if (host == nullptr) return nullptr;
  // Control messages must fit whatever the user limit is; Send and receipt enforce the user one.
  host->maximumPacketSize = std::max(limits.maxPacketSize, kMaxControlBytes);
  host->maximumWaitingData = limits.maxWaitingData;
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
  transport->libraryHeld_ = true;
  transport->host_ = CreateHost(&address, static_cast<size_t>(limits.maxConnections) + 1,
                                channels.size() + 1, limits);
  if (transport->host_ == nullptr) {
    error = Str("cannot bind UDP ", bindAddress, ":", port);
    return nullptr;
  }
  LogInfo(Str("net: listening on ", bindAddress, ":", transport->Port()));
  return transport;
}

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
  transport->connections_[id] = Connection{peer, false, {}};
  enet_host_flush(transport->host_);
  return transport;
}

bool EnetTransport::Send(ConnectionId connection, int channel, std::span<const uint8_t> data) {
  if (shutdown_) return false;
  Connection* target = Find(connection);
  if (target == nullptr || !target->announced) return false;
  if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return false;
  if (data.size() > limits_.maxPacketSize) return false;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), PacketFlags(channels_[channel]));
  if (packet == nullptr) return false;
  if (enet_peer_send(target->peer, static_cast<enet_uint8>(channel), packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  counters_.userBytesSent += data.size();
  ++counters_.packetsSent;
  return true;
}

void EnetTransport::Disconnect(ConnectionId connection, const std::string& reason) {
  if (shutdown_) return;
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  ENetPeer* peer = it->second.peer;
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
  if (!server_) closed_ = true;
  QueueLocalDisconnect(connection, reason);
}

void EnetTransport::Poll(std::vector<TransportEvent>& out) {
  if (shutdown_) return;
  TakeLocalEvents(out);
  ENetEvent event;
  for (;;) {
    const int result = enet_host_service(host_, &event, 0);
    if (result < 0) {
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
  enet_host_flush(host_);
  FoldHostCounters();
}

void EnetTransport::Shutdown() {
  if (shutdown_) return;
  shutdown_ = true;
  if (host_ != nullptr) {
    // No waiting for acknowledgements: the peer in this process may not be polled meanwhile.
    for (size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer* peer = &host_->peers[i];
      if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, kCodeClosed);
    }
    FoldHostCounters();
    enet_host_destroy(host_);
    host_ = nullptr;
  }
  connections_.clear();
  pending_.clear();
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

int EnetTransport::RoundTripMs(ConnectionId connection) const {
  const Connection* c = Find(connection);
  if (c == nullptr || !c->announced) return -1;
  return static_cast<int>(c->peer->roundTripTime);
}

void EnetTransport::HandleConnect(ENetPeer* peer, uint32_t data, std::vector<TransportEvent>& out) {
  if (!server_) return;  // the client waits for the server's accept
  uint32_t refusal = kCodeClosed;
  if (data != Fingerprint(channels_)) {
    refusal = kCodeChannelMismatch;
  } else if (connections_.size() >= static_cast<size_t>(limits_.maxConnections)) {
    refusal = kCodeRefused;
  }
  if (refusal != kCodeClosed) {
    char ip[64] = {};
    enet_address_get_host_ip(&peer->address, ip, sizeof(ip));
    LogInfo(Str("net: refused ", ip, ":", peer->address.port, " (", CodeReason(refusal), ")"));
    peer->data = nullptr;
    enet_peer_disconnect(peer, refusal);
    return;
  }
  const ConnectionId id = nextId_++;
  peer->data = Tag(id);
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
  if (connection == nullptr) return;
  const int controlChannel = static_cast<int>(channels_.size());
  if (channel == controlChannel) {
    if (data.empty()) return;
    if (data[0] == kControlAccept && !server_) {
      Announce(id, *connection, out);
    } else if (data[0] == kControlReason) {
      const size_t length = std::min(data.size() - 1, kMaxReasonBytes);
      connection->reason.assign(reinterpret_cast<const char*>(data.data() + 1), length);
    }
    return;
  }
  if (channel < 0 || channel > controlChannel) return;
  // The server sends nothing before accepting, so data also means accepted (it may overtake the
  // accept message, which travels on another channel).
  Announce(id, *connection, out);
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
  const ConnectionId id = IdOf(peer);
  peer->data = nullptr;
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  TransportEvent event;
  event.type = TransportEvent::Type::Disconnected;
  event.connection = id;
  event.reason = it->second.reason.empty() ? CodeReason(code) : it->second.reason;
  connections_.erase(it);
  if (!server_) closed_ = true;
  out.push_back(std::move(event));
}

void EnetTransport::Announce(ConnectionId id, Connection& connection,
                             std::vector<TransportEvent>& out) {
  if (connection.announced) return;
  connection.announced = true;
  TransportEvent event;
  event.type = TransportEvent::Type::Connected;
  event.connection = id;
  out.push_back(std::move(event));
}

bool EnetTransport::SendControl(ENetPeer* peer, std::span<const uint8_t> message) {
  ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer, static_cast<enet_uint8>(channels_.size()), packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void EnetTransport::FoldHostCounters() {
  if (host_ == nullptr) return;
  // ENet's totals are 32-bit; taking them every Poll keeps them from wrapping.
  counters_.bytesSent += host_->totalSentData;
  counters_.bytesReceived += host_->totalReceivedData;
  host_->totalSentData = 0;
  host_->totalReceivedData = 0;
}

EnetTransport::Connection* EnetTransport::Find(ConnectionId id) {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : &it->second;
}

const EnetTransport::Connection* EnetTransport::Find(ConnectionId id) const {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : &it->second;
}

}  // namespace corvel::net
