#pragma once
// Marks an object as networked: its network id on this peer, the template it was spawned from
// (or its place in a scene), who owns it, and whether clients see it at all.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace corvel::net {

class NetworkBehaviour;
class NetworkConnection;
class NetworkServer;
class NetworkClient;

using NetId = uint32_t;
constexpr NetId kInvalidNetId = 0;

class NetworkIdentity final : public Component {
public:
  // The template the object is a copy of, set when the template is registered as spawnable.
  std::string AssetId;
  // For objects placed in a scene: their number within it, the same on every peer; 0 otherwise.
  uint32_t SceneId = 0;
  // Server-only objects are never sent to clients.
  bool ServerOnly = false;
  void Fields(FieldVisitor& v) override;

  NetId netId() const { return netId_; }
  bool IsServer() const { return isServer_; }
  bool IsClient() const { return isClient_; }
  bool IsLocalPlayer() const { return isLocalPlayer_; }
  bool HasAuthority() const { return hasAuthority_; }
  // Server side: the owning client's connection, or null for server-owned objects.
  NetworkConnection* ConnectionToClient() const { return connectionToClient_; }
  // Client side: the connection to the server this object came through.
  NetworkConnection* ConnectionToServer() const { return connectionToServer_; }
  bool IsSpawned() const { return netId_ != kInvalidNetId; }

  // The networked components of the object, in component order (their index travels).
  const std::vector<NetworkBehaviour*>& Behaviours();
  int IndexOf(const NetworkBehaviour& behaviour);

  void OnDestroy() override;

private:
  friend class NetworkServer;
  friend class NetworkClient;

  NetId netId_ = kInvalidNetId;
  bool isServer_ = false;
  bool isClient_ = false;
  bool isLocalPlayer_ = false;
  bool hasAuthority_ = false;
  bool clientStarted_ = false;
  uint32_t moveTick_ = 0;  // a client's newest movement tick applied: older samples lose
  NetworkConnection* connectionToClient_ = nullptr;
  NetworkConnection* connectionToServer_ = nullptr;
  NetworkServer* server_ = nullptr;
  NetworkClient* client_ = nullptr;
  std::vector<NetworkBehaviour*> behaviours_;
  bool behavioursCollected_ = false;
};

}  // namespace corvel::net
