#pragma once
// Transport through corvel-matchmaker's relay, for internet matches: nobody connects to anybody
// directly; host and clients each hold one ENet connection to the relay, which forwards packets.
//
//   Host(info)  a server: attaches with the match id and the host token from CreateMatch; every
//               client the relay lets in becomes a connection (Connected, Data, Disconnected
//               events, connection ids the relay numbers per match, never reused).
//   Join(info)  a client with one connection (id 0) to the host: attaches with the join token from
//               JoinMatch; Connected once the relay has let it in and the host has taken it.
//
// Channels: game channel i travels on ENet channel 1 + i with the flags of its kind (as in
// EnetTransport); the relay forwards it on the same channel with the same flags, and refuses a
// client whose channel list differs from the host's.
//
// Limits, from TransportLimits: maxPacketSize (Send refuses larger, larger received packets are
// dropped), maxWaitingData (ENet's per-connection limit), timeoutMs (the relay connection), and on
// the host maxConnections (a client past it is told "refused"). peersPerAddress does not apply:
// every relayed client arrives from the relay's address.
//
// Endings: a relayed client that leaves shows up at the host as Disconnected with its reason
// ("closed by peer", "timeout" or its own text); a host's Disconnect(conn, reason) reaches that
// client as its reason. When the relay connection itself ends (the relay stops, the network goes,
// the host leaves or destroys the match) a client gets Disconnected with a reason starting with
// kRelayDroppedReason, the host gets Disconnected with kRelayDroppedReason for every client, and
// either stops running; EndReason() then says why. A refused attach (wrong or spent token, channel
// mismatch, no such match) ends it the same way with "refused by the relay: ...": a host has no
// connection to report it on, so IsRunning() and EndReason() are how it learns.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/net/MatchInfo.h"
#include "engine/net/MatchMakerLink.h"
#include "engine/net/Transport.h"

namespace corvel::net {

// kRelayDroppedReason (MatchMakerProtocol.h) starts the reason.
bool IsRelayDropReason(const std::string& reason);

class RelayTransport final : public Transport {
public:
  // Null with `error` set for a MatchInfo of the wrong role or without a token, bad channels, or
  // a relay address that does not resolve. Attaching goes on in Poll.
  static std::unique_ptr<RelayTransport> Host(const MatchInfo& info, const std::vector<ChannelKind>& channels,
                                              const TransportLimits& limits, std::string& error);
  static std::unique_ptr<RelayTransport> Join(const MatchInfo& info, const std::vector<ChannelKind>& channels,
                                              const TransportLimits& limits, std::string& error);

  ~RelayTransport() override;
  RelayTransport(const RelayTransport&) = delete;
  RelayTransport& operator=(const RelayTransport&) = delete;

  bool Send(ConnectionId connection, int channel, std::span<const uint8_t> data) override;
  void Disconnect(ConnectionId connection, const std::string& reason) override;
  void Poll(std::vector<TransportEvent>& out) override;
  void Shutdown() override;

  bool IsServer() const override { return server_; }
  bool IsRunning() const override { return !shutdown_ && !ended_; }
  // Host: "relay#<client id>"; client: the relay's "ip:port".
  std::string Address(ConnectionId connection) const override;
  // A relayed host listens on no port of its own.
  uint16_t Port() const override { return 0; }
  // The round trip to the relay only.
  int RoundTripMs(ConnectionId connection) const override;

  MatchId Match() const { return match_; }
  // The relay has accepted our attach.
  bool Attached() const { return attached_; }
  // Why the relay connection ended; empty while it runs.
  const std::string& EndReason() const { return endReason_; }

private:
  RelayTransport(bool server, const MatchInfo& info, const std::vector<ChannelKind>& channels,
                 const TransportLimits& limits);
  static std::unique_ptr<RelayTransport> Make(bool server, const MatchInfo& info,
                                              const std::vector<ChannelKind>& channels,
                                              const TransportLimits& limits, std::string& error);
  void HandleControl(std::span<const uint8_t> data, std::vector<TransportEvent>& out);
  void HandleData(int enetChannel, std::span<const uint8_t> data, std::vector<TransportEvent>& out);
  void End(const std::string& reason, std::vector<TransportEvent>& out);
  void Announce(std::vector<TransportEvent>& out);
  bool Known(ConnectionId connection) const;

  bool server_ = false;
  bool shutdown_ = false;
  bool ended_ = false;
  bool attached_ = false;
  bool announced_ = false;  // client: Connected was reported
  MatchId match_ = kInvalidMatch;
  MatchInfo info_;
  TransportLimits limits_;
  mm::MatchMakerLink link_;
  std::string endReason_;
  std::set<ConnectionId> clients_;  // host: the relayed clients it reported Connected
};

}  // namespace corvel::net
