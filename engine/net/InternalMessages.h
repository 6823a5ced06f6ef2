#pragma once
// The layer's own message types (all below the first custom type, 48).

#include <cstdint>

namespace corvel::net::msg {

constexpr uint16_t SceneChange = 1;    // server → client: scene name
constexpr uint16_t Ready = 2;          // client → server
constexpr uint16_t Spawn = 3;          // server → client: an object and its whole state
constexpr uint16_t SpawnFinished = 4;  // server → client: every object of the scene has been sent
constexpr uint16_t Destroy = 5;        // server → client: net id
constexpr uint16_t SyncState = 6;      // server → client: changed state of one object
constexpr uint16_t Command = 7;        // client → server: net id, component, operation, arguments
constexpr uint16_t Rpc = 8;            // server → client: the same layout
constexpr uint16_t TargetRpc = 9;      // server → one client: the same layout
constexpr uint16_t AddPlayer = 10;     // client → server: player slot, extra bytes
constexpr uint16_t RemovePlayer = 11;  // client → server: player slot
constexpr uint16_t Owner = 12;         // server → client: net id, ownership flags
// server → client, unreliable: movement tick, count, then per object its net id as the step
// from the previous one's (ascending) and a MoveSample.
constexpr uint16_t MoveSamples = 13;

// Ownership flags of Spawn and Owner.
constexpr uint8_t kLocalPlayer = 1;
constexpr uint8_t kAuthority = 2;

}  // namespace corvel::net::msg
