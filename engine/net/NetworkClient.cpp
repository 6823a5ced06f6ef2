/*
 * Runs the client end of a session: it polls a transport, or an in-memory inbox on a host, and
 * turns each packet into a change to the world's networked objects. Poll feeds packets to
 * Dispatch, which parses them and passes them to the handlers below; these look objects up by net
 * id in the spawned map, which spawning fills. On a host the objects are the server's own, so
 * messages that would create, destroy or overwrite them are skipped, while calls still run. Close
 * is the single way back to the inactive state, after which a new connection can be made.
 */
#include "engine/net/NetworkClient.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/InternalMessages.h"
#include "engine/net/Message.h"
#include "engine/net/MoveSample.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/NetworkWriter.h"

namespace corvel::net {

namespace {
// The count runs over the whole connection and good messages do not lower it: fifteen bad ones are
// only logged, the sixteenth disconnects.
constexpr int kMaxMalformedMessages = 16;
}

NetworkClient::NetworkClient(World& world, NetworkSystem& system) : world_(world), system_(system) {}

NetworkClient::~NetworkClient() = default;

// Only takes over the transport. The connection object appears when Poll sees the Connected event,
// so until then the client is active but not connected, and sends return false.
bool NetworkClient::Connect(std::unique_ptr<Transport> transport) {
  if (active_ || !transport) return false;
  transport_ = std::move(transport);
  active_ = true;
  local_ = false;
  return true;
}

// Each side of the host gets its own connection object. This one has no transport and writes
// straight into the server's inbox, and it exists by the time the call returns, so onConnect runs
// inside it.
void NetworkClient::ConnectLocal(NetworkServer& server) {
  active_ = true;
  local_ = true;
  server.AddLocalConnection();
  ownConnection_ = std::make_unique<NetworkConnection>(0, kInvalidConnection, "localhost", nullptr, true, &server.localInbox_);
  connection_ = ownConnection_.get();
  if (onConnect) onConnect(*connection_);
}

// The transport is told first and polled once more before Close shuts it down. Events from that
// last poll are dropped, so no message is dispatched while leaving. With an attempt still pending
// there is no connection yet, and only the polling and closing happen.
void NetworkClient::Disconnect() {
  if (!active_) return;
  if (connection_) connection_->Disconnect("client left");
  if (transport_) {
    std::vector<TransportEvent> ignored;
    transport_->Poll(ignored);
  }
  Close("client left");
}

// On a remote client the spawned objects go with the session. On a host they belong to the server
// and stay in the world, losing only their client-side marks.
void NetworkClient::Close(const std::string& reason) {
  if (!local_) DestroyAllObjects();
  else
    for (auto& [id, ref] : spawned_)
      if (NetworkIdentity* identity = ref.Get()) {
        identity->isClient_ = false;
        identity->client_ = nullptr;
        identity->connectionToServer_ = nullptr;
      }
  spawned_.clear();
  active_ = false;
  local_ = false;
  connection_ = nullptr;
  // The connection holds a raw pointer to the transport, so it is released before the transport
  // is.
  ownConnection_.reset();
  if (transport_) transport_->Shutdown();
  transport_.reset();
  localInbox_.clear();
  malformed_ = 0;
  // Runs last, when all session state is already reset, so the callback can start a new
  // connection.
  if (onDisconnect) onDisconnect(reason);
}

void NetworkClient::DestroyAllObjects() {
  for (auto& [id, ref] : spawned_)
    if (NetworkIdentity* identity = ref.Get()) {
      identity->isClient_ = false;
      identity->connectionToServer_ = nullptr;  // the connection goes before the objects do
      world_.Destroy(&identity->gameObject());
    }
}

// An entry can outlast its object, in which case the reference yields null; callers treat that the
// same as an unknown id.
NetworkIdentity* NetworkClient::Find(NetId id) const {
  auto it = spawned_.find(id);
  return it == spawned_.end() ? nullptr : it->second.Get();
}

// Marks this end ready before telling the server. A scene change clears the mark again, so this
// has to be called once for each scene loaded.
void NetworkClient::Ready() {
  if (!connection_) {
    LogWarning("Ready called without a connection to a server");
    return;
  }
  connection_->SetReady(true);
  connection_->Send(msg::Ready, NetworkWriter{}, 0);
}

// Slots run from 0 to 31, and anything else is refused without sending. The extra bytes follow the
// slot number with no length in front, so they extend to the end of the payload.
bool NetworkClient::AddPlayer(int playerControllerId, const NetworkWriter* extra) {
  if (!connection_ || playerControllerId < 0 || playerControllerId > 31) return false;
  NetworkWriter w;
  w.WritePackedUInt32(static_cast<uint32_t>(playerControllerId));
  if (extra) w.WriteRaw(extra->Data());
  return connection_->Send(msg::AddPlayer, w, 0);
}

bool NetworkClient::RemovePlayer(int playerControllerId) {
  if (!connection_ || playerControllerId < 0 || playerControllerId > 31) return false;
  NetworkWriter w;
  w.WritePackedUInt32(static_cast<uint32_t>(playerControllerId));
  return connection_->Send(msg::RemovePlayer, w, 0);
}

// A second registration for a type replaces the first. Dispatch consults this table only for types
// from kFirstCustomMessageType up, so a handler under a lower number is not called.
void NetworkClient::RegisterHandler(uint16_t type, Handler handler) { handlers_[type] = std::move(handler); }

bool NetworkClient::Send(uint16_t type, const NetworkWriter& payload, int channel) {
  return connection_ && connection_->Send(type, payload, channel);
}

// Stands in for a spawn message on the host. It does its work once per object, as the started mark
// turns repeated calls away.
void NetworkClient::StartSharedObject(NetworkIdentity& identity) {
  if (identity.clientStarted_) return;
  identity.isClient_ = true;
  identity.client_ = this;
  identity.connectionToServer_ = connection_;
  identity.clientStarted_ = true;
  spawned_[identity.netId_] = &identity;
  for (NetworkBehaviour* b : identity.Behaviours()) b->OnStartClient();
  NetworkServer& server = system_.Server();
  // Ownership is read directly from the server's connection, as a host ignores Owner messages. The
  // player object gets both flags, other objects owned by the local client just authority.
  if (identity.connectionToClient_ && identity.connectionToClient_ == server.LocalConnection()) {
    uint8_t flags = msg::kAuthority;
    if (server.LocalConnection()->PlayerObject() == &identity.gameObject()) flags |= msg::kLocalPlayer;
    ApplyOwnership(identity, flags);
  }
}

// Hooks run on changes only. A new player object with both flags gets OnStartLocalPlayer, then
// OnStartAuthority, on each behaviour in turn; the same flags again call nothing, and flags of 0
// then call OnStopAuthority. Losing local-player status has no hook of its own.
void NetworkClient::ApplyOwnership(NetworkIdentity& identity, uint8_t flags) {
  const bool authority = flags & msg::kAuthority;
  const bool localPlayer = flags & msg::kLocalPlayer;
  const bool hadAuthority = identity.hasAuthority_;
  const bool wasLocalPlayer = identity.isLocalPlayer_;
  // Both marks are stored before the first hook, so every behaviour sees the new ownership,
  // whichever runs first.
  identity.hasAuthority_ = authority;
  identity.isLocalPlayer_ = localPlayer;
  for (NetworkBehaviour* b : identity.Behaviours()) {
    if (localPlayer && !wasLocalPlayer) b->OnStartLocalPlayer();
    if (authority && !hadAuthority) b->OnStartAuthority();
    if (!authority && hadAuthority) b->OnStopAuthority();
  }
}

void NetworkClient::Forget(NetworkIdentity& identity) {
  auto it = spawned_.find(identity.netId_);
  if (it != spawned_.end()) spawned_.erase(it);
  identity.isClient_ = false;
}

// Handlers return through here to drop a message. A host's client logs but does not count, so it
// is not disconnected for this. Otherwise the connection is asked to close; the client's own state
// stays until Close runs.
void NetworkClient::Malformed(const std::string& what) {
  LogWarning(Str("Malformed message from the server: ", what, "; dropped"));
  if (!local_ && ++malformed_ >= kMaxMalformedMessages && connection_) {
    LogWarning("The server keeps sending malformed messages; disconnecting");
    connection_->Disconnect("malformed traffic");
  }
}

// Kind 1 names an object already in the scene by its SceneId, kind 0 a registered template to
// copy. The fixed fields are all read before any is trusted, and the behaviours' initial state
// follows them in the same message.
void NetworkClient::HandleSpawn(NetworkReader& r) {
  const NetId netId = r.ReadPackedUInt32();
  const uint8_t kind = r.ReadByte();
  const uint32_t key = r.ReadPackedUInt32();
  const uint8_t flags = r.ReadByte();
  const Vector3 position = r.ReadVector3();
  const Quaternion rotation = r.ReadQuaternion();
  if (r.Failed() || netId == kInvalidNetId || kind > 1) return Malformed("bad spawn");

  // A spawn for an id already known here only refreshes the state: fresh stays false, so the start
  // hooks, the pose and the ownership flags are left alone.
  NetworkIdentity* identity = Find(netId);
  bool fresh = false;
  if (!identity && kind == 1) {
    for (GameObject* go : world_.AllObjects(true)) {
      auto* candidate = go->GetComponent<NetworkIdentity>();
      // Requiring an unspawned object keeps one scene object from being bound to two net ids.
      if (candidate && candidate->SceneId == key && !candidate->IsSpawned() && candidate->AssetId.empty()) {
        identity = candidate;
        go->transform().SetPositionAndRotation(position, rotation);
        fresh = true;
        break;
      }
    }
    if (!identity) {
      LogWarning(Str("Spawn of scene object ", key, " that this client does not have; dropped"));
      return;
    }
  } else if (!identity) {
    GameObject* prototype = system_.FindSpawnable(key);
    if (!prototype) {
      LogError(Str("Spawn of an unregistered template (id ", key, "); register the same templates on every peer"));
      return;
    }
    GameObject* copy = world_.Instantiate(*prototype, position, rotation);
    identity = copy ? copy->GetComponent<NetworkIdentity>() : nullptr;
    if (!identity) return;
    fresh = true;
  }
  // State first, then the client start (the object has woken inside Instantiate already).
  for (NetworkBehaviour* b : identity->Behaviours()) {
    b->OnDeserialize(r, true);
    if (r.Failed()) return Malformed("bad initial state");
  }
  if (!fresh) return;
  identity->netId_ = netId;
  // Movement ticks count from this server's start: a scene object kept from an earlier session
  // must not refuse its samples.
  identity->moveTick_ = 0;
  identity->isClient_ = true;
  identity->client_ = this;
  identity->connectionToServer_ = connection_;
  identity->clientStarted_ = true;
  // Registered before the start hooks, so a hook that looks the object up by its id finds it.
  spawned_[netId] = identity;
  for (NetworkBehaviour* b : identity->Behaviours()) b->OnStartClient();
  // A start hook may have destroyed the object, hence the check before ownership hooks run on it.
  if (flags && identity->IsAlive()) ApplyOwnership(*identity, flags);
}

// Finds the target in three steps: object by net id, behaviour by position, operation by id in
// that behaviour's table. With three behaviours, index 2 is the last accepted.
void NetworkClient::HandleCall(NetworkReader& r, bool targeted) {
  const NetId netId = r.ReadPackedUInt32();
  const uint32_t index = r.ReadPackedUInt32();
  const uint32_t opId = r.ReadPackedUInt32();
  if (r.Failed()) return Malformed("truncated call");
  NetworkIdentity* identity = Find(netId);
  if (!identity) return;  // gone here already (destroyed locally): nothing to do
  const auto& behaviours = identity->Behaviours();
  if (index >= behaviours.size()) return Malformed("call for a component the object does not have");
  NetworkBehaviour& b = *behaviours[index];
  const NetOperation* op = b.Operations().Find(opId);
  // The operation's kind must match the message type, so a server command, or a targeted call sent
  // as a broadcast, is refused here.
  if (!op || op->kind != (targeted ? NetOpKind::TargetRpc : NetOpKind::ClientRpc)) return Malformed("unknown call");
  // Marks the body as running from the network for just the length of the call; it is cleared
  // before a failure is reported too.
  b.invoking_ = op->id;
  const bool ok = op->invoke(b, r, connection_);
  b.invoking_ = 0;
  if (!ok) Malformed(Str("bad arguments for ", op->name));
}

void NetworkClient::HandleOwner(NetworkReader& r) {
  const NetId netId = r.ReadPackedUInt32();
  const uint8_t flags = r.ReadByte();
  if (r.Failed()) return Malformed("bad ownership message");
  if (NetworkIdentity* identity = Find(netId)) ApplyOwnership(*identity, flags);
}

// Runs once the server has finished its spawns: scene objects still unspawned then are ones it
// does not have. Doing this earlier would remove objects whose spawn is still to come.
void NetworkClient::DestroyUnspawnedSceneObjects() {
  for (GameObject* go : world_.AllObjects(true)) {
    auto* identity = go->GetComponent<NetworkIdentity>();
    if (identity && identity->SceneId != 0 && identity->AssetId.empty() && !identity->IsSpawned())
      world_.Destroy(go);
  }
}

// Net ids travel as steps from the previous one, in rising order: steps 5, 2, 1 mean objects 5, 7
// and 8. One tick covers the whole message.
void NetworkClient::HandleMoveSamples(NetworkReader& r) {
  const uint32_t tick = r.ReadPackedUInt32();
  const uint32_t count = r.ReadPackedUInt32();
  // Each sample takes at least its id step and its fixed bytes.
  if (r.Failed() || count > r.Remaining() / (MoveSample::kWireBytes + 1)) return Malformed("bad movement samples");
  // The whole message is checked before any of it is used.
  std::vector<std::pair<NetId, MoveSample>> samples;
  // The count was bounded by the bytes left, so a huge number in a short message cannot cause a
  // huge reservation.
  samples.reserve(count);
  uint64_t id = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t step = r.ReadPackedUInt32();
    MoveSample sample;
    if (r.Failed() || !MoveSample::Read(r, sample)) return Malformed("truncated movement sample");
    id += step;
    // A step of 0 would repeat an object. The sum is kept in 64 bits so that going past the
    // largest NetId is seen instead of wrapping to a small id.
    if (step == 0 || id > std::numeric_limits<NetId>::max()) return Malformed("movement samples out of order");
    samples.emplace_back(static_cast<NetId>(id), sample);
  }
  if (!r.AtEnd()) return Malformed("bytes after the movement samples");
  // A host already has the server's positions, so its samples are checked but not applied.
  if (local_) return;
  for (const auto& [netId, sample] : samples) {
    NetworkIdentity* identity = Find(netId);
    // Unknown: its spawn is still on its way (it carries the state), or it went.
    if (!identity || tick <= identity->moveTick_) continue;
    identity->moveTick_ = tick;
    const Vector3 position = sample.Position();
    const float heading = sample.Heading();
    for (NetworkBehaviour* b : identity->Behaviours()) b->OnMoveSample(position, heading);
  }
}

// Traffic is counted for every packet that parses, even if its content is refused later.
void NetworkClient::Dispatch(std::span<const uint8_t> packet) {
  MessageView message;
  std::string error;
  if (!ParseMessage(packet, message, error)) return Malformed(error);
  if (connection_) connection_->CountReceived(message.type, packet.size());
  NetworkReader r(message.payload);
  switch (message.type) {
    case msg::SceneChange: {
      std::string scene = r.ReadString();
      if (r.Failed() || scene.empty()) return Malformed("bad scene change");
      // The client stops being ready before the callback runs, so a callback that loads the scene
      // at once can call Ready itself.
      if (connection_) connection_->SetReady(false);
      if (onSceneChange) onSceneChange(scene);
      return;
    }
    case msg::Spawn:
      if (!local_) HandleSpawn(r);
      return;
    case msg::SpawnFinished:
      if (!local_) DestroyUnspawnedSceneObjects();
      return;
    case msg::Destroy: {
      const NetId netId = r.ReadPackedUInt32();
      if (r.Failed()) return Malformed("bad destroy");
      if (local_) return;
      if (NetworkIdentity* identity = Find(netId)) world_.Destroy(&identity->gameObject());
      return;
    }
    case msg::SyncState: {
      const NetId netId = r.ReadPackedUInt32();
      const uint32_t count = r.ReadPackedUInt32();
      if (r.Failed()) return Malformed("bad state update");
      NetworkIdentity* identity = Find(netId);
      if (!identity || local_) return;
      const auto& behaviours = identity->Behaviours();
      // Entries are applied as they are read, so those before a bad one stay applied. Each index
      // directly follows the previous state, which means a behaviour must read exactly what its
      // peer wrote.
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = r.ReadPackedUInt32();
        if (r.Failed() || index >= behaviours.size()) return Malformed("state for a component the object does not have");
        behaviours[index]->OnDeserialize(r, false);
        if (r.Failed()) return Malformed("bad state values");
      }
      return;
    }
    case msg::Rpc:
      HandleCall(r, false);
      return;
    case msg::TargetRpc:
      HandleCall(r, true);
      return;
    case msg::Owner:
      if (!local_) HandleOwner(r);
      return;
    case msg::MoveSamples:
      HandleMoveSamples(r);
      return;
    // Commands run on the server only; the ids are read just to name the operation in the log.
    case msg::Command: {
      const NetId netId = r.ReadPackedUInt32();
      const uint32_t index = r.ReadPackedUInt32();
      const uint32_t opId = r.ReadPackedUInt32();
      const std::string name = NetworkBehaviour::OperationName(Find(netId), index, opId);
      LogError(Str("Command ", name, " called on client."));
      return;
    }
    default:
      break;
  }
  if (auto it = handlers_.find(message.type); it != handlers_.end() && message.type >= kFirstCustomMessageType) {
    it->second(*connection_, r);
    return;
  }
  Malformed(Str("unexpected message type ", message.type));
}

// Dispatches what has arrived since the last call. Any handler may close the client, so activity
// is checked again after each packet or event.
void NetworkClient::Poll() {
  if (!active_) return;
  if (local_) {
    // The inbox is taken out whole: messages queued while these are handled go to the member and
    // wait for the next call, and the loop's vector is not changed under it.
    auto inbox = std::move(localInbox_);
    localInbox_.clear();
    for (const auto& packet : inbox) {
      Dispatch(packet);
      if (!active_) return;
    }
    return;
  }
  if (!transport_) return;
  events_.clear();
  transport_->Poll(events_);
  for (TransportEvent& e : events_) {
    switch (e.type) {
      case TransportEvent::Type::Connected:
        // Layer ids are the transport's plus one, as 0 is the host's own client: transport
        // connection 0 becomes 1.
        ownConnection_ = std::make_unique<NetworkConnection>(e.connection + 1, e.connection,
                                                             transport_->Address(e.connection), transport_.get(), true,
                                                             nullptr);
        connection_ = ownConnection_.get();
        if (onConnect) onConnect(*connection_);
        break;
      case TransportEvent::Type::Data:
        if (connection_) Dispatch(e.data);
        break;
      case TransportEvent::Type::Disconnected:
        Close(e.reason);
        // Close has already released the transport, so any events left in the batch are dropped.
        return;
    }
    if (!active_) return;
  }
}

}  // namespace corvel::net
