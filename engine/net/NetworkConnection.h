#pragma once
// One connection as the multiplayer layer sees it: on the server, a client (remote, or the host's
// own local client); on a client, its connection to the server.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/net/RefusalLog.h"
#include "engine/net/Transport.h"

namespace corvel {
class GameObject;
}

namespace corvel::net {

class NetworkIdentity;
class NetworkWriter;

// Messages through one connection and their framed bytes (the transport's own headers and acks
// not included), in total and by message type: what a load run reports.
struct MessageTraffic {
  uint64_t count = 0;
  uint64_t bytes = 0;
};
struct ConnectionTraffic {
  MessageTraffic sent;
  MessageTraffic received;
  std::map<uint16_t, MessageTraffic> sentByType;
  std::map<uint16_t, MessageTraffic> receivedByType;

  void Count(bool sending, uint16_t type, size_t bytes);
};

class NetworkConnection {
public:
  // A remote connection over `transport` (known there as `transportId`); a local one
  // (transport null) queues into `localQueue`. The layer's ids are 0 for the host's own client
  // and 1 and up for remote ones.
  NetworkConnection(ConnectionId id, ConnectionId transportId, std::string address, Transport* transport,
                    bool toServer, std::vector<std::vector<uint8_t>>* localQueue);

  ConnectionId Id() const { return id_; }
  const std::string& Address() const { return address_; }
  bool IsLocal() const { return transport_ == nullptr; }
  // A client's connection to its server (as opposed to a server's connection to a client).
  bool IsToServer() const { return toServer_; }
  bool IsReady() const { return ready_; }
  void SetReady(bool ready) { ready_ = ready; }

  // Sends one framed message of `type` on `channel`. False when it could not be queued.
  bool Send(uint16_t type, const NetworkWriter& payload, int channel = 0);
  bool SendBytes(std::span<const uint8_t> framed, int channel);
  void Disconnect(const std::string& reason);
  // True once Disconnect was called: what it sends after that is ignored.
  bool Closing() const { return closing_; }

  GameObject* PlayerObject() const { return player_.Get(); }
  void SetPlayerObject(GameObject* player);
  // Objects this connection has authority over, its player object among them.
  std::vector<Ref<NetworkIdentity>>& Owned() { return owned_; }

  // What the server refused from this connection (server side only).
  RefusalLog& Refusals() { return refusals_; }

  const ConnectionTraffic& Traffic() const { return traffic_; }
  // Called by whoever parses a message that arrived on this connection.
  void CountReceived(uint16_t type, size_t bytes) { traffic_.Count(false, type, bytes); }

private:
  ConnectionId id_;
  ConnectionId transportId_;
  std::string address_;
  Transport* transport_;
  bool toServer_;
  bool ready_ = false;
  std::vector<std::vector<uint8_t>>* localQueue_;
  Ref<GameObject> player_;
  std::vector<Ref<NetworkIdentity>> owned_;
  RefusalLog refusals_;
  ConnectionTraffic traffic_;
  bool closing_ = false;
};

}  // namespace corvel::net
