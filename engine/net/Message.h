#pragma once
// Message framing: a packet is [packed uint32 type][payload]. Types below
// kFirstCustomMessageType belong to the multiplayer layer; the rest are the game's own.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/net/NetworkWriter.h"

namespace corvel::net {

constexpr uint16_t kFirstCustomMessageType = 48;

constexpr bool IsCustomMessageType(uint16_t type) { return type >= kFirstCustomMessageType; }

// Starts a message in `writer`: append the payload after it and send writer.Data().
void WriteMessageType(NetworkWriter& writer, uint16_t type);

// A whole packet from a type and a payload written separately.
std::vector<uint8_t> MakeMessage(uint16_t type, std::span<const uint8_t> payload);
inline std::vector<uint8_t> MakeMessage(uint16_t type, const NetworkWriter& payload) {
  return MakeMessage(type, payload.Span());
}

// A parsed packet; payload points into the packet it came from.
struct MessageView {
  uint16_t type = 0;
  std::span<const uint8_t> payload;
};

// False, with a short reason in `error`, for an empty packet, a malformed type prefix or a type
// above 65535. `out` is left as it was then.
bool ParseMessage(std::span<const uint8_t> packet, MessageView& out, std::string& error);

}  // namespace corvel::net
