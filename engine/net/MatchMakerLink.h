#pragma once
// One ENet connection to corvel-matchmaker, the part MatchMakerClient and RelayTransport share:
// connecting with the protocol's magic word, control messages on channel 0, the disconnect reason
// the other side sends ahead of closing, limits and traffic counters.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/net/MatchMakerProtocol.h"
#include "engine/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace corvel::net::mm {

class MatchMakerLink {
public:
  struct Event {
    enum class Type : uint8_t { Connected, Received, Closed };
    Type type = Type::Received;
    int channel = 0;                  // Received
    std::span<const uint8_t> data;    // Received; valid during the handler only
    std::string reason;               // Closed: the service's text, or the code's ("timeout", ...)
    bool reasonFromPeer = false;      // Closed: the service said why
  };
  using Handler = std::function<void(const Event&)>;

  MatchMakerLink() = default;
  ~MatchMakerLink();
  MatchMakerLink(const MatchMakerLink&) = delete;
  MatchMakerLink& operator=(const MatchMakerLink&) = delete;

  // Starts connecting with `channels` ENet channels (control included). False with `error` when
  // the name does not resolve or no socket can be made.
  bool Open(const std::string& host, uint16_t port, size_t channels, const TransportLimits& limits,
            std::string& error);
  // Services the connection: every event goes to `handler`, then queued sends are flushed. After
  // Closed nothing more is reported.
  void Poll(const Handler& handler);
  bool Send(int channel, std::span<const uint8_t> data, uint32_t flags);
  bool SendControl(std::span<const uint8_t> message);
  // Says goodbye with `reason` after everything queued, and closes once that is acknowledged
  // (keep polling). Nothing more is reported.
  void Close(const std::string& reason);
  // Says goodbye (unless Close did) and frees the socket at once.
  void Shutdown();

  bool IsOpen() const { return host_ != nullptr && !closed_; }
  bool IsConnected() const { return connected_ && !closed_; }
  // "ip:port" of the service.
  std::string PeerAddress() const;
  int RoundTripMs() const;
  // Adds the host's wire totals since the last call to `counters`.
  void FoldCounters(TrafficCounters& counters);

private:
  void SendLeave(const std::string& reason);

  EnetLibraryUse library_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  bool closed_ = false;
  bool serviceErrorLogged_ = false;
  std::string reason_;
};

}  // namespace corvel::net::mm
