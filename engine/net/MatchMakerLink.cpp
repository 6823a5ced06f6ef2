#include "engine/net/MatchMakerLink.h"

#include <enet/enet.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace corvel::net::mm {

MatchMakerLink::~MatchMakerLink() { Shutdown(); }

bool MatchMakerLink::Open(const std::string& host, uint16_t port, size_t channels, const TransportLimits& limits,
                          std::string& error) {
  Shutdown();
  if (channels < 1 || channels > 1 + kMaxRelayChannels) {
    error = Str("channel count must be 1 to ", kMaxRelayChannels);
    return false;
  }
  if (!library_.Acquire(error)) return false;
  ENetAddress address{};
  if (enet_address_set_host(&address, host.c_str()) != 0) {
    error = Str("cannot resolve ", host);
    library_.Release();
    return false;
  }
  address.port = port;
  host_ = enet_host_create(nullptr, 1, channels, 0, 0);
  if (host_ == nullptr) {
    error = "cannot create a UDP socket";
    library_.Release();
    return false;
  }
  // Control messages must fit whatever the game's limit is; callers enforce their own on top.
  host_->maximumPacketSize = std::max(limits.maxPacketSize + kRelayHeaderBytes, kMaxControlBytes);
  host_->maximumWaitingData = limits.maxWaitingData;
  peer_ = enet_host_connect(host_, &address, channels, kProtocolMagic);
  if (peer_ == nullptr) {
    error = Str("cannot connect to ", host, ":", port);
    Shutdown();
    return false;
  }
  // Before the first service, so the handshake's resends obey it too.
  enet_peer_timeout(peer_, 0, limits.timeoutMs, limits.timeoutMs);
  enet_host_flush(host_);
  connected_ = false;
  closed_ = false;
  reason_.clear();
  return true;
}

void MatchMakerLink::Poll(const Handler& handler) {
  // A closed link is still serviced until Shutdown, so its reason and disconnect go out; it just
  // reports nothing more.
  if (host_ == nullptr) return;
  ENetEvent event;
  for (;;) {
    const int result = enet_host_service(host_, &event, 0);
    if (result < 0) {
      if (!serviceErrorLogged_) LogWarning("match maker: ENet service failed on the socket");
      serviceErrorLogged_ = true;
      break;
    }
    if (result == 0) break;
    const bool ours = event.peer == peer_;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (ours && !closed_) {
          connected_ = true;
          Event e;
          e.type = Event::Type::Connected;
          handler(e);
        }
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        const std::span<const uint8_t> data(event.packet->data, event.packet->dataLength);
        if (!ours || closed_) {
          // Nothing to report.
        } else if (event.channelID == kControlChannel && !data.empty() && data[0] == kReason) {
          NetworkReader r(data.subspan(1), kMaxReasonBytes);
          std::string text = r.ReadString();
          if (!r.Failed()) reason_ = std::move(text);
        } else {
          Event e;
          e.type = Event::Type::Received;
          e.channel = event.channelID;
          e.data = data;
          handler(e);
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        if (ours && !closed_) {
          closed_ = true;
          connected_ = false;
          Event e;
          e.type = Event::Type::Closed;
          e.reasonFromPeer = !reason_.empty();
          e.reason = e.reasonFromPeer ? reason_ : CodeReason(event.data);
          handler(e);
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    if (host_ == nullptr) return;  // the handler shut the link down
  }
  enet_host_flush(host_);
}

bool MatchMakerLink::Send(int channel, std::span<const uint8_t> data, uint32_t flags) {
  if (!IsConnected()) return false;
  if (channel < 0 || static_cast<size_t>(channel) >= peer_->channelCount) return false;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) < 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

bool MatchMakerLink::SendControl(std::span<const uint8_t> message) {
  return Send(kControlChannel, message, ENET_PACKET_FLAG_RELIABLE);
}

void MatchMakerLink::Close(const std::string& reason) {
  if (!IsOpen()) return;
  if (connected_) {
    SendLeave(reason);
    // Once the goodbye is acknowledged; a Shutdown before that leaves it to the goodbye alone.
    enet_peer_disconnect_later(peer_, kCodeClosed);
  } else {
    enet_peer_disconnect(peer_, kCodeClosed);
  }
  enet_host_flush(host_);
  closed_ = true;
  connected_ = false;
}

void MatchMakerLink::Shutdown() {
  if (host_ != nullptr && peer_ != nullptr) {
    // No waiting for acknowledgements: the service may be in this very thread. A connected peer
    // says goodbye in order after what it queued; a bare disconnect command could make the
    // service drop that undelivered.
    if (peer_->state == ENET_PEER_STATE_CONNECTED) SendLeave("");
    if (peer_->state == ENET_PEER_STATE_CONNECTED || peer_->state == ENET_PEER_STATE_DISCONNECT_LATER) {
      enet_host_flush(host_);
      enet_peer_reset(peer_);
    } else if (peer_->state != ENET_PEER_STATE_DISCONNECTED) {
      enet_peer_disconnect_now(peer_, kCodeClosed);
    }
  }
  if (host_ != nullptr) enet_host_destroy(host_);
  host_ = nullptr;
  peer_ = nullptr;
  connected_ = false;
  closed_ = true;
  library_.Release();
}

void MatchMakerLink::SendLeave(const std::string& reason) {
  NetworkWriter w;
  w.WriteByte(kLeave);
  w.WriteString(reason.substr(0, kMaxReasonBytes));
  SendControl(w.Span());
}

std::string MatchMakerLink::PeerAddress() const {
  if (peer_ == nullptr) return {};
  char ip[64] = {};
  if (enet_address_get_host_ip(&peer_->address, ip, sizeof(ip)) != 0) return {};
  return Str(ip, ":", peer_->address.port);
}

int MatchMakerLink::RoundTripMs() const {
  return IsConnected() ? static_cast<int>(peer_->roundTripTime) : -1;
}

void MatchMakerLink::FoldCounters(TrafficCounters& counters) {
  if (host_ == nullptr) return;
  // ENet's totals are 32-bit; taking them every poll keeps them from wrapping.
  counters.bytesSent += host_->totalSentData;
  counters.bytesReceived += host_->totalReceivedData;
  host_->totalSentData = 0;
  host_->totalReceivedData = 0;
}

}  // namespace corvel::net::mm
