/*
 * Runs the server half of a session: the table of networked objects, the connections and the
 * traffic between them. Poll drains the local inbox and then the transport, and Dispatch turns
 * each packet into a readiness change, a command, a callback or a registered handler. A remote
 * client gets spawns and state updates only while ready; SetClientReady sends it the full picture,
 * after which Spawn, Unspawn and SendDirtyState keep it current. The host's own client shares the
 * live objects, so it is started on them directly instead of being sent their state.
 */
#include "engine/net/NetworkServer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/InternalMessages.h"
#include "engine/net/Message.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkReader.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/NetworkWriter.h"

namespace corvel::net {

namespace {

std::string ObjectName(const NetworkIdentity& identity) { return identity.gameObject().Name(); }

// The error code the manager reports for a peer dropped for malformed or refused traffic.
constexpr int kBadMessageError = 5;
// A malformed message weighs as much as this many refused claims: sixteen of them in a burst
// drop the peer.
constexpr double kMalformedWeight = 13;
// How long, and how many, destroyed objects are remembered for late commands.
constexpr double kUnspawnMemorySeconds = 5;
constexpr size_t kUnspawnMemory = 512;

}  // namespace

NetworkServer::NetworkServer(World& world, NetworkSystem& system) : world_(world), system_(system) {}

NetworkServer::~NetworkServer() = default;

// The transport is taken by value, so a refused start destroys the one passed in. A null one is
// accepted, and Poll then serves the local connection alone. Net ids count from 1 again in each
// session.
bool NetworkServer::Start(std::unique_ptr<Transport> transport) {
  if (active_) return false;
  transport_ = std::move(transport);
  active_ = true;
  nextNetId_ = 1;
  return true;
}

void NetworkServer::Stop() {
  if (!active_) return;
  // Cleared first, so whatever runs during the teardown finds an inactive server: Spawn refuses
  // and SendDirtyState returns at once.
  active_ = false;
  // Spawned objects stay in the world; they are no longer networked.
  for (auto& [id, ref] : spawned_) {
    if (NetworkIdentity* identity = ref.Get()) {
      identity->isServer_ = false;
      identity->server_ = nullptr;
      identity->connectionToClient_ = nullptr;
      // On a host the client half uses the same identity, so the id stays while that half is still
      // running.
      if (!identity->isClient_) identity->netId_ = kInvalidNetId;
    }
  }
  spawned_.clear();
  for (auto& [id, conn] : remote_) conn->Disconnect("server stopped");
  if (transport_) {
    // Events from this last poll are thrown away and do not reach onConnect or onDisconnect.
    std::vector<TransportEvent> ignored;
    transport_->Poll(ignored);
    transport_->Shutdown();
  }
  transport_.reset();
  remote_.clear();
  local_.reset();
  localInbox_.clear();
  sceneName_.clear();
  recentlyUnspawned_.clear();
  pendingMoves_.clear();
}

// The host's own client is connection 0 and has no transport; it is given the client's inbox
// instead. The returned pointer is valid until Stop or another call here replaces the connection.
NetworkConnection* NetworkServer::AddLocalConnection() {
  local_ = std::make_unique<NetworkConnection>(0, kInvalidConnection, "localhost", nullptr, false,
                                                &system_.Client().localInbox_);
  return local_.get();
}

std::vector<NetworkConnection*> NetworkServer::Connections() const {
  std::vector<NetworkConnection*> out;
  if (local_) out.push_back(local_.get());
  for (const auto& [id, conn] : remote_) out.push_back(conn.get());
  return out;
}

// Takes the connection's own id, not the transport's. The table is keyed by the transport id,
// which is one lower (connection 3 sits under key 2), hence the scan.
NetworkConnection* NetworkServer::FindConnection(ConnectionId id) const {
  if (local_ && id == local_->Id()) return local_.get();
  for (const auto& [transportId, conn] : remote_)
    if (conn->Id() == id) return conn.get();
  return nullptr;
}

// Null both for an unknown id and for an entry whose object is already gone.
NetworkIdentity* NetworkServer::Find(NetId id) const {
  auto it = spawned_.find(id);
  return it == spawned_.end() ? nullptr : it->second.Get();
}

// ---- spawning -----------------------------------------------------------------------------

bool NetworkServer::Spawn(GameObject* object, NetworkConnection* owner) {
  if (!active_) {
    LogWarning("Spawn called while the server is not active");
    return false;
  }
  if (!object || !object->IsAlive()) return false;
  auto* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) {
    LogError(Str("Cannot spawn '", object->Name(), "': it has no NetworkIdentity"));
    return false;
  }
  // An object that is already networked counts as success, but its owner stays as it was: a
  // different owner passed here is ignored.
  if (identity->isServer_) return true;
  // Id, owner and table entry are all in place before the OnStartServer hooks run, so a hook can
  // find its object by id and send for it.
  identity->netId_ = nextNetId_++;
  identity->isServer_ = true;
  identity->server_ = this;
  identity->connectionToClient_ = owner;
  if (owner) owner->Owned().emplace_back(identity);
  spawned_[identity->netId_] = identity;
  for (NetworkBehaviour* b : identity->Behaviours()) b->OnStartServer();
  if (!identity->IsAlive()) return false;  // OnStartServer destroyed it
  if (local_ && local_->IsReady()) StartClientSide(*identity);
  // ServerOnly hides the object from remote peers only; the host's client has already been started
  // on it above. A peer that is not ready yet gets the object later from SetClientReady.
  if (!identity->ServerOnly)
    for (auto& [id, conn] : remote_)
      if (conn->IsReady()) SendSpawn(*conn, *identity);
  return true;
}

void NetworkServer::StartClientSide(NetworkIdentity& identity) {
  NetworkClient& client = system_.Client();
  if (!client.Active() || !client.IsLocal()) return;
  client.StartSharedObject(identity);
}

// The receiver must read in this order: net id, scene flag, scene id or asset hash, ownership
// flags, position, rotation, then the full state of each behaviour in component order. Nothing
// separates the behaviours, so both ends need the same components in the same order.
void NetworkServer::SendSpawn(NetworkConnection& conn, NetworkIdentity& identity) {
  NetworkWriter w;
  w.WritePackedUInt32(identity.netId_);
  // An object that has both a scene id and an asset id goes out by its asset hash.
  const bool sceneObject = identity.SceneId != 0 && identity.AssetId.empty();
  w.WriteByte(sceneObject ? 1 : 0);
  w.WritePackedUInt32(sceneObject ? identity.SceneId : NetworkSystem::AssetHash(identity.AssetId));
  uint8_t flags = 0;
  // The flags depend on the receiver: the owner gets authority, and the local-player flag only if
  // the connection's player object is set by now.
  if (identity.connectionToClient_ == &conn) {
    flags |= msg::kAuthority;
    if (conn.PlayerObject() == &identity.gameObject()) flags |= msg::kLocalPlayer;
  }
  w.WriteByte(flags);
  const Transform& t = identity.transform();
  w.WriteVector3(t.Position());
  w.WriteQuaternion(t.Rotation());
  for (NetworkBehaviour* b : identity.Behaviours()) b->OnSerialize(w, true);
  conn.Send(msg::Spawn, w, 0);
}

void NetworkServer::Unspawn(NetworkIdentity& identity) {
  // Looked up by id: the table's Ref to an identity being destroyed already reads empty.
  const NetId id = identity.netId_;
  auto it = spawned_.find(id);
  // Makes a second call for the same object, or one after Stop has emptied the table, do nothing.
  if (it == spawned_.end()) return;
  spawned_.erase(it);
  pendingMoves_.erase(id);
  // Lets HandleCommand tell a command that crossed the destruction on its way from one for an id
  // that means nothing. The oldest entry goes once there are more than 512.
  recentlyUnspawned_.emplace_back(id, Now());
  if (recentlyUnspawned_.size() > kUnspawnMemory) recentlyUnspawned_.pop_front();
  if (NetworkConnection* owner = identity.connectionToClient_) {
    // Empty references are swept out as well, since the one to this identity may already read
    // empty.
    std::erase_if(owner->Owned(), [&](const Ref<NetworkIdentity>& r) { return !r || r.Get() == &identity; });
  }
  identity.isServer_ = false;
  if (!active_ || identity.ServerOnly) return;
  NetworkWriter w;
  w.WritePackedUInt32(id);
  // Unlike a spawn, this also goes to connections that are not ready.
  for (auto& [cid, conn] : remote_) conn->Send(msg::Destroy, w, 0);
}

bool NetworkServer::AddPlayerForConnection(NetworkConnection& conn, GameObject* player) {
  if (!player) return false;
  auto* identity = player->GetComponent<NetworkIdentity>();
  if (!identity) {
    LogError(Str("Player object '", player->Name(), "' has no NetworkIdentity"));
    return false;
  }
  // An object that is already spawned needs a change of owner, not a spawn message, and the other
  // method also refuses one that belongs to somebody else.
  if (identity->isServer_) return ReplacePlayerForConnection(conn, player);
  // Set before spawning, because SendSpawn compares against it to decide on the local-player flag.
  conn.SetPlayerObject(player);
  return Spawn(player, &conn);
}

bool NetworkServer::ReplacePlayerForConnection(NetworkConnection& conn, GameObject* player) {
  if (!player) return false;
  auto* identity = player->GetComponent<NetworkIdentity>();
  if (!identity) return false;
  // An object without an owner may be handed over; one held by another connection may not, and
  // nothing has been changed at this point.
  if (identity->connectionToClient_ && identity->connectionToClient_ != &conn) {
    LogWarning(Str("'", player->Name(), "' belongs to connection ", identity->connectionToClient_->Id(),
                   ": not handed to connection ", conn.Id()));
    return false;
  }
  GameObject* previous = conn.PlayerObject();
  conn.SetPlayerObject(player);
  // The old object stays the connection's (its commands still count) but stops being its local
  // player, and that is said before the new one arrives, so a client never has two.
  if (previous && previous != player)
    if (auto* old = previous->GetComponent<NetworkIdentity>(); old && old->isServer_) TellOwnership(conn, *old, msg::kAuthority);
  // A new object carries its ownership flags in its spawn message, so no separate ownership
  // message is needed.
  if (!identity->isServer_) return Spawn(player, &conn);
  // Only a new owner gets an entry in its owned list; without the check, a repeated call would
  // list the object twice.
  if (identity->connectionToClient_ != &conn) {
    identity->connectionToClient_ = &conn;
    conn.Owned().emplace_back(identity);
  }
  TellOwnership(conn, *identity, msg::kAuthority | msg::kLocalPlayer);
  return true;
}

// The host's client shares the identity and is told by a direct call; a remote one gets the same
// flags in a message.
void NetworkServer::TellOwnership(NetworkConnection& conn, NetworkIdentity& identity, uint8_t flags) {
  if (conn.IsLocal()) {
    system_.Client().ApplyOwnership(identity, flags);
    return;
  }
  NetworkWriter w;
  w.WritePackedUInt32(identity.netId_);
  w.WriteByte(flags);
  conn.Send(msg::Owner, w, 0);
}

// ---- scenes and readiness -----------------------------------------------------------------

void NetworkServer::ChangeScene(const std::string& scene) {
  // Clients get no state while they load: what changed so far goes out now.
  SendDirtyState(true);
  // Kept so that Poll can send peers who connect later to the same scene.
  sceneName_ = scene;
  // Must follow the flush above, which reaches ready connections only. From here on they get no
  // state until they report ready again.
  for (NetworkConnection* conn : Connections()) conn->SetReady(false);
  NetworkWriter w;
  w.WriteString(scene);
  for (auto& [id, conn] : remote_) conn->Send(msg::SceneChange, w, 0);
  // The client half of a host has its own connection object, so its flag is reset separately from
  // the server's.
  if (local_ && system_.Client().IsConnected()) system_.Client().Connection()->SetReady(false);
  world_.Scenes().LoadScene(scene);
}

// Records the name without telling the present connections; those who connect later are sent to
// it.
void NetworkServer::SetSceneName(const std::string& scene) { sceneName_ = scene; }

// Networks the objects that have a scene id and no asset id. Those already spawned are skipped, so
// a repeated call picks up only what is new.
void NetworkServer::SpawnSceneObjects() {
  for (GameObject* go : world_.AllObjects(true)) {
    auto* identity = go->GetComponent<NetworkIdentity>();
    if (!identity || identity->SceneId == 0 || !identity->AssetId.empty() || identity->isServer_) continue;
    Spawn(go);
  }
}

void NetworkServer::SetClientReady(NetworkConnection& conn) {
  // A repeated ready message must not send the whole table again; ChangeScene clears the flag when
  // a fresh copy is due.
  if (conn.IsReady()) return;
  conn.SetReady(true);
  if (conn.IsLocal()) {
    for (auto& [id, ref] : spawned_)
      if (NetworkIdentity* identity = ref.Get()) StartClientSide(*identity);
  } else {
    // Pending changes go to the others first; the full state below carries them for this one,
    // so no delta repeats them afterwards.
    SendDirtyState(true);
    // A copy: sending never changes the table, but a handler of a later message might.
    const auto spawned = spawned_;
    for (auto& [id, ref] : spawned)
      if (NetworkIdentity* identity = ref.Get(); identity && !identity->ServerOnly) SendSpawn(conn, *identity);
    conn.Send(msg::SpawnFinished, NetworkWriter{}, 0);
  }
  // Called once the state is out and the connection counts as ready, so an object spawned in the
  // callback reaches it through Spawn.
  if (onReady) onReady(conn);
}

// ---- messages -----------------------------------------------------------------------------

void NetworkServer::RegisterHandler(uint16_t type, Handler handler) { handlers_[type] = std::move(handler); }

// Readiness is not checked: connections still loading a scene and the host's own client get the
// message too.
void NetworkServer::SendToAll(uint16_t type, const NetworkWriter& payload, int channel) {
  for (NetworkConnection* conn : Connections()) conn->Send(type, payload, channel);
}

// Takes bytes that are already framed, so one encoding serves all receivers.
void NetworkServer::SendToReady(std::span<const uint8_t> framed, int channel, bool includeLocal) {
  if (includeLocal && local_ && local_->IsReady()) local_->SendBytes(framed, channel);
  for (auto& [id, conn] : remote_)
    if (conn->IsReady()) conn->SendBytes(framed, channel);
}

double NetworkServer::Now() const { return world_.Time().UnscaledTimeExact(); }

void NetworkServer::Refuse(NetworkConnection* conn, std::string_view kind, const std::string& text, double weight,
                           LogLevel level) {
  // Without a connection to blame, the refusal goes to the server's own tally and nobody is
  // dropped.
  if (!conn) {
    ownRefusals_.Note(kind, text, Now(), weight, level);
    return;
  }
  const bool drop = conn->Refusals().Note(kind, text, Now(), weight, level);
  // The host's own client is not dropped for refusals, and a connection already closing is not
  // reported a second time.
  if (!drop || conn->IsLocal() || conn->Closing()) return;
  LogWarning(Str("Connection ", conn->Id(), " (", conn->Address(),
                 ") keeps sending what the server refuses; disconnecting it"));
  // Reported before the disconnect, so the callback still sees the connection as it was.
  if (onError) onError(*conn, kBadMessageError);
  conn->Disconnect("refused traffic");
}

void NetworkServer::Malformed(NetworkConnection& conn, const std::string& what) {
  Refuse(&conn, "malformed",
         Str("Malformed message from connection ", conn.Id(), " (", conn.Address(), "): ", what, "; dropped"),
         kMalformedWeight);
}

bool NetworkServer::RecentlyUnspawned(NetId id) const {
  const double now = Now();
  // Entries are added in time order, so the search starts at the newest and may stop at the first
  // one older than five seconds.
  for (auto it = recentlyUnspawned_.rbegin(); it != recentlyUnspawned_.rend(); ++it) {
    if (now - it->second > kUnspawnMemorySeconds) break;
    if (it->first == id) return true;
  }
  return false;
}

// Checks run from the packet to the object, its component, the operation and the owner, and the
// body runs only when all have passed. The arguments are still unread in the reader by then; the
// operation decodes them itself.
void NetworkServer::HandleCommand(NetworkConnection& conn, NetworkReader& r) {
  const NetId netId = r.ReadPackedUInt32();
  const uint32_t index = r.ReadPackedUInt32();
  const uint32_t opId = r.ReadPackedUInt32();
  if (r.Failed()) return Malformed(conn, "truncated command");
  NetworkIdentity* identity = Find(netId);
  if (!identity) {
    if (RecentlyUnspawned(netId))
      LogDebug(Str("Command for object ", netId, ", destroyed a moment ago, from connection ", conn.Id(), "; dropped"));
    else
      Refuse(&conn, "unknown object", Str("Command for unknown object ", netId, " from connection ", conn.Id(), "; dropped"));
    return;
  }
  const auto& behaviours = identity->Behaviours();
  // The index comes from the peer and must be checked before it is used on the list.
  if (index >= behaviours.size()) return Malformed(conn, "command for a component the object does not have");
  NetworkBehaviour& b = *behaviours[index];
  // The kind is checked too, so the id of an RPC cannot be run as a command.
  const NetOperation* op = b.Operations().Find(opId);
  if (!op || op->kind != NetOpKind::Command) return Malformed(conn, "unknown command");
  if (identity->connectionToClient_ != &conn) {
    Refuse(&conn, "not the owner",
           Str("Command ", op->name, " on '", ObjectName(*identity), "' from connection ", conn.Id(),
               ", which does not own it: dropped"));
    return;
  }
  // The body may ask who sent it (CommandSender) to check what the command claims.
  NetworkConnection* outer = b.commandSender_;
  b.commandSender_ = &conn;
  const bool ok = op->invoke(b, r, &conn);
  // Put back to the former value rather than to null, so a command run inside another leaves the
  // outer one its sender.
  b.commandSender_ = outer;
  if (!ok) Malformed(conn, Str("bad arguments for ", op->name));
}

void NetworkServer::Dispatch(NetworkConnection& conn, std::span<const uint8_t> packet) {
  MessageView message;
  std::string error;
  if (!ParseMessage(packet, message, error)) return Malformed(conn, error);
  // Counts the whole packet, header included, and only once it has parsed.
  conn.CountReceived(message.type, packet.size());
  NetworkReader r(message.payload);
  switch (message.type) {
    case msg::Ready:
      SetClientReady(conn);
      return;
    case msg::Command:
      HandleCommand(conn, r);
      return;
    case msg::AddPlayer: {
      const int slot = static_cast<int>(r.ReadPackedUInt32());
      // Both bounds matter: the packed value is unsigned, and 4294967295 turns into -1 in the
      // cast.
      if (r.Failed() || slot < 0 || slot > 31) return Malformed(conn, "bad add-player request");
      // The reader is handed on just behind the slot, so the callback can read whatever extra data
      // the client added.
      if (onAddPlayer) onAddPlayer(conn, slot, r);
      return;
    }
    case msg::RemovePlayer: {
      const int slot = static_cast<int>(r.ReadPackedUInt32());
      if (r.Failed() || slot < 0 || slot > 31) return Malformed(conn, "bad remove-player request");
      if (onRemovePlayer) onRemovePlayer(conn, slot);
      return;
    }
    case msg::Rpc:
    case msg::TargetRpc: {
      const NetId netId = r.ReadPackedUInt32();
      const uint32_t index = r.ReadPackedUInt32();
      const uint32_t opId = r.ReadPackedUInt32();
      const std::string name = NetworkBehaviour::OperationName(Find(netId), index, opId);
      // Weighs 1 against 13 for a malformed message, so stray calls are tolerated for longer.
      Refuse(&conn, "call sent to the server", Str("RPC ", name, " called on server."), 1, LogLevel::Error);
      return;
    }
    default:
      break;
  }
  // The type bound keeps a handler registered under a reserved number from being run; such
  // messages end as unexpected.
  if (auto it = handlers_.find(message.type); it != handlers_.end() && message.type >= kFirstCustomMessageType) {
    it->second(conn, r);
    return;
  }
  Malformed(conn, Str("unexpected message type ", message.type));
}

void NetworkServer::RemoveConnection(ConnectionId id, const std::string& reason) {
  auto it = remote_.find(id);
  if (it == remote_.end()) return;
  // Taken out of the table but kept alive to the end of this method: the callback no longer finds
  // it by id yet can still use it.
  std::unique_ptr<NetworkConnection> conn = std::move(it->second);
  remote_.erase(it);
  // The exception is held as a bare pointer, which would dangle once the connection is freed and
  // might match a later one at the same address.
  for (auto& [netId, pending] : pendingMoves_)
    if (pending.except == conn.get()) pending.except = nullptr;
  // Runs before the owned objects are destroyed, so the callback can still look at them.
  if (onDisconnect) onDisconnect(*conn, reason);
  // What the connection owned goes with it.
  for (const Ref<NetworkIdentity>& owned : conn->Owned())
    if (NetworkIdentity* identity = owned.Get()) {
      // Cleared before the destruction: Unspawn erases from the owner's list, which this loop is
      // walking.
      identity->connectionToClient_ = nullptr;
      world_.Destroy(&identity->gameObject());
    }
}

void NetworkServer::Poll() {
  if (!active_) return;
  // The host's own client: messages queued since the last dispatch, in send order.
  if (local_) {
    // Moved out first, so messages queued while these are handled wait for the next poll instead
    // of changing the list being walked.
    auto inbox = std::move(localInbox_);
    localInbox_.clear();
    for (const auto& packet : inbox) Dispatch(*local_, packet);
  }
  if (!transport_) return;
  events_.clear();
  transport_->Poll(events_);
  for (TransportEvent& e : events_) {
    switch (e.type) {
      case TransportEvent::Type::Connected: {
        // The transport's id plus one, which leaves 0 to the local connection.
        auto conn = std::make_unique<NetworkConnection>(e.connection + 1, e.connection, transport_->Address(e.connection),
                                                        transport_.get(), false, nullptr);
        NetworkConnection& ref = *conn;
        remote_[e.connection] = std::move(conn);
        if (onConnect) onConnect(ref);
        // The callback may have removed the connection, so the table is checked before the
        // reference is used again.
        if (!sceneName_.empty() && remote_.count(e.connection)) {
          NetworkWriter w;
          w.WriteString(sceneName_);
          ref.Send(msg::SceneChange, w, 0);
        }
        break;
      }
      case TransportEvent::Type::Data:
        // Packets still arriving from a peer that is being disconnected are ignored.
        if (auto it = remote_.find(e.connection); it != remote_.end() && !it->second->Closing())
          Dispatch(*it->second, e.data);
        break;
      case TransportEvent::Type::Disconnected:
        RemoveConnection(e.connection, e.reason);
        break;
    }
    // A handler may have stopped the server; the remaining events then belong to a session that is
    // over.
    if (!active_) return;
  }
}

void NetworkServer::SendDirtyState(bool ignoreIntervals) {
  if (!active_) return;
  SendMoveSamples(ignoreIntervals);
  // A host's own client shares the objects; with nobody else connected the bits just clear.
  for (auto& [id, ref] : spawned_)
    if (NetworkIdentity* identity = ref.Get()) SendDirtyStateOf(*identity, ignoreIntervals);
}

void NetworkServer::SendDirtyStateOf(NetworkIdentity& identity, bool ignoreIntervals) {
  if (!active_ || identity.ServerOnly || !identity.isServer_) return;
  // With no remote peer there is nobody to send changes to, and one who joins later gets the full
  // state in the spawn message.
  if (remote_.empty()) {
    for (NetworkBehaviour* b : identity.Behaviours()) b->ClearDirtyBits();
    return;
  }
  const double now = world_.Time().UnscaledTimeExact();
  const auto& behaviours = identity.Behaviours();
  NetworkWriter body;
  int count = 0;
  for (size_t i = 0; i < behaviours.size(); ++i) {
    NetworkBehaviour* b = behaviours[i];
    if (b->DirtyBits() == 0) continue;
    // A component held back keeps its dirty bits and goes out in a later pass. The small tolerance
    // absorbs rounding: with an interval of 0.1 s, an elapsed 0.0999995 s is enough.
    if (!ignoreIntervals && now - b->lastSendTime_ < b->SendInterval() - 1e-6) continue;
    body.WritePackedUInt32(static_cast<uint32_t>(i));
    b->OnSerialize(body, false);
    b->ClearDirtyBits();
    b->lastSendTime_ = now;
    ++count;
  }
  if (count == 0) return;
  // The count stands ahead of the entries but is known only after the loop, so they are collected
  // in a separate buffer first.
  NetworkWriter w;
  w.WritePackedUInt32(identity.netId_);
  w.WritePackedUInt32(static_cast<uint32_t>(count));
  w.WriteRaw(body.Data());
  const std::vector<uint8_t> framed = MakeMessage(msg::SyncState, w);
  SendToReady(framed, 0, false);
}

// ---- movement samples ---------------------------------------------------------------------

namespace {
// A message stays well inside one datagram: the unreliable channel never splits.
constexpr size_t kMoveMessageBytes = 1000;
}  // namespace

bool NetworkServer::ShareMoveSample(NetworkIdentity& identity, const Vector3& position, float headingDegrees,
                                    NetworkConnection* except) {
  if (!active_ || !identity.isServer_ || identity.ServerOnly) return false;
  MoveSample sample;
  // False when the position or heading cannot be turned into a sample; nothing is queued then.
  if (!MoveSample::FromValues(position, headingDegrees, sample)) return false;
  // One slot per object: a newer sample replaces the one waiting, so only the latest goes out.
  if (!remote_.empty()) pendingMoves_[identity.netId_] = PendingMove{sample, except};
  return true;
}

void NetworkServer::SendMoveSamples(bool now) {
  if (pendingMoves_.empty()) return;
  const double time = Now();
  // Too early: the samples stay queued for a later call, and the tick number does not move.
  if (!now && time - lastMoveTick_ < kMoveTickSeconds - 1e-6) return;
  lastMoveTick_ = time;
  // One number for the whole round, shared by all connections and by each part of a split message.
  ++moveTick_;
  for (auto& [cid, remote] : remote_) {
    if (!remote->IsReady() || remote->Closing()) continue;
    // Named apart: a lambda may not capture a structured binding under every compiler.
    NetworkConnection* conn = remote.get();
    NetworkWriter body;
    uint32_t count = 0;
    NetId previous = 0;
    auto flush = [&] {
      if (count == 0) return;
      NetworkWriter w;
      w.WritePackedUInt32(moveTick_);
      w.WritePackedUInt32(count);
      w.WriteRaw(body.Span());
      conn->Send(msg::MoveSamples, w, 1);
      body = NetworkWriter{};
      count = 0;
      // Ids restart from zero in each message, so it can be decoded even if the one before was
      // lost.
      previous = 0;
    };
    for (const auto& [netId, pending] : pendingMoves_) {
      if (pending.except == conn) continue;
      // Ids are written as differences: 5, 9, 12 go out as 5, 4, 3, which pack into fewer bytes
      // than large ids.
      body.WritePackedUInt32(netId - previous);
      pending.sample.Write(body);
      previous = netId;
      ++count;
      // Tested after the sample is added, so a message may pass the limit by part of one sample.
      if (body.Span().size() >= kMoveMessageBytes) flush();
    }
    flush();
  }
  // Cleared for everyone, including connections skipped as not ready; those get the object's
  // position in its spawn message.
  pendingMoves_.clear();
}

}  // namespace corvel::net
