/*
 * Carries framed messages to one peer, through a transport or into an in-memory queue the other
 * side polls, and counts what was accepted by type and in total.
 */
#include "engine/net/NetworkConnection.h"

#include "engine/core/GameObject.h"
#include "engine/net/Message.h"
#include "engine/net/NetworkWriter.h"

namespace corvel::net {

NetworkConnection::NetworkConnection(ConnectionId id, ConnectionId transportId, std::string address,
                                     Transport* transport, bool toServer, std::vector<std::vector<uint8_t>>* localQueue)
    : id_(id), transportId_(transportId), address_(std::move(address)), transport_(transport), toServer_(toServer), localQueue_(localQueue) {}

bool NetworkConnection::Send(uint16_t type, const NetworkWriter& payload, int channel) {
  std::vector<uint8_t> framed = MakeMessage(type, payload);
  return SendBytes(framed, channel);
}

// Each message is added twice: 10 and 20 bytes of one type give that type and the total a count of
// 2 and 30 bytes.
void ConnectionTraffic::Count(bool sending, uint16_t type, size_t bytes) {
  MessageTraffic& total = sending ? sent : received;
  MessageTraffic& kind = (sending ? sentByType : receivedByType)[type];
  ++total.count;
  total.bytes += bytes;
  ++kind.count;
  kind.bytes += bytes;
}

// With neither transport nor queue it returns false. Callers may pass ready-made frames, so the
// type is parsed back out for counting.
bool NetworkConnection::SendBytes(std::span<const uint8_t> framed, int channel) {
  bool queued = false;
  if (transport_) {
    queued = transport_->Send(transportId_, channel, framed);
  } else if (localQueue_) {
    localQueue_->emplace_back(framed.begin(), framed.end());
    queued = true;
  }
  if (queued) {
    MessageView message;
    std::string error;
    if (ParseMessage(framed, message, error)) traffic_.Count(true, message.type, framed.size());
  }
  return queued;
}

// Only the first call and its reason take effect. A local connection is merely marked as closing.
void NetworkConnection::Disconnect(const std::string& reason) {
  if (closing_) return;
  closing_ = true;
  if (transport_) transport_->Disconnect(transportId_, reason);
}

void NetworkConnection::SetPlayerObject(GameObject* player) { player_ = player; }

}  // namespace corvel::net
