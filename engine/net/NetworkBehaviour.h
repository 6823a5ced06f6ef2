#pragma once
// Base of every networked component. It knows which side it runs on, holds the sync vars that
// register themselves on construction, and sends commands and calls:
//
//   void DamageManager::CmdOnDead(int killer, int me, std::string killtype) {
//     if (SendCommand(&DamageManager::CmdOnDead, "CmdOnDead", killer, me, killtype)) return;
//     RpcODead(killer, me, killtype);          // the body: runs on the server
//   }
//
// SendCommand returns true when the call went elsewhere (or was refused) and false when the
// body is to run here. A command called on the server runs at once; a call to all (ClientRpc)
// or to one client (TargetRpc) runs where it is received, the host's own client included.
//
// The layer has checked that the sender owns the object; what the command claims (an identity,
// an index, a position) the body checks against the server's own state, and refuses the rest:
//
//   void DamageManager::CmdRespawn(uint8_t team, int spawner) {
//     if (SendCommand(&DamageManager::CmdRespawn, "CmdRespawn", team, spawner)) return;
//     if (HP != 0) return RefuseClaim("CmdRespawn", "respawn while alive");
//     ...

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/net/NetCodec.h"
#include "engine/net/NetOperationTable.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkWriter.h"

namespace corvel::net {

class NetworkConnection;
class NetworkReader;
class SyncVarBase;

class NetworkBehaviour : public Component {
public:
  bool IsServer() const;
  bool IsClient() const;
  bool IsLocalPlayer() const;
  bool HasAuthority() const;
  NetId netId() const;
  NetworkIdentity* Identity() const;
  NetworkConnection* ConnectionToClient() const;
  NetworkConnection* ConnectionToServer() const;

  // Seconds between two state sends of this component (at most once per interval).
  float SendInterval() const { return sendInterval_; }

  virtual void OnStartServer() {}
  virtual void OnStartClient() {}
  virtual void OnStartLocalPlayer() {}
  virtual void OnStartAuthority() {}
  virtual void OnStopAuthority() {}
  // When the object's network identity goes (on the server and on clients), unless the
  // application is quitting.
  virtual void OnNetworkDestroy() {}

  // State. The default writes the sync vars: all of them for a new object, else a change mask
  // and the changed ones.
  virtual void OnSerialize(NetworkWriter& writer, bool initialState);
  virtual void OnDeserialize(NetworkReader& reader, bool initialState);
  // On a client: a movement sample of this object the server shared (ShareMoveSample), its
  // position and heading (degrees about the up axis) to the compact form's precision.
  virtual void OnMoveSample(const Vector3&, float) {}
  uint64_t DirtyBits() const { return dirtyBits_; }
  void SetDirtyBit(uint64_t bit) { dirtyBits_ |= bit; }
  void ClearDirtyBits() { dirtyBits_ = 0; }
  const std::vector<SyncVarBase*>& SyncVars() const { return syncVars_; }

  // The remote connection whose command for this component the server is running now; null when
  // the server runs a command itself (a host's own player, the server's own code).
  NetworkConnection* CommandSender() const { return commandSender_; }
  // Refuses what a command claims: nothing is changed, and one line per connection and command
  // per interval is logged (the sender's refusals also count toward dropping it).
  void RefuseClaim(std::string_view command, std::string_view why) const;

  static void NetOperations(NetOperationTable&) {}
  // The name of operation `opId` of component `index` of `identity`, for messages about calls
  // that arrived at the wrong side; the number when it is unknown.
  static std::string OperationName(NetworkIdentity* identity, uint32_t index, uint32_t opId);
  // Every networked class overrides this to return NetOperationTable::Of<ItsClass>().
  virtual const NetOperationTable& Operations() const { return NetOperationTable::Of<NetworkBehaviour>(); }

protected:
  template <class C, class... Args, class... Values>
  bool SendCommand(void (C::*)(Args...), std::string_view name, Values&&... values);
  template <class C, class... Args, class... Values>
  bool SendRpc(void (C::*)(Args...), std::string_view name, Values&&... values);
  template <class C, class... Args, class... Values>
  bool SendTargetRpc(void (C::*)(NetworkConnection*, Args...), std::string_view name, NetworkConnection* target,
                     Values&&... values);

  // On the server: shares a movement sample of this object with the clients that do not have it
  // (all but the sender of the command running now), in the layer's compact movement form. False
  // when it was not shared (not the server, or outside the form's range): send it another way.
  bool ShareMoveSample(const Vector3& position, float headingDegrees);

  float sendInterval_ = 0.1f;

private:
  friend class SyncVarBase;
  friend class NetworkServer;
  friend class NetworkClient;

  enum class Gate { RunHere, Send, Refused };
  // Side checks shared by the templates: whether to run the body here, send, or drop the call.
  Gate CommandGate(std::string_view name) const;
  Gate RpcGate(std::string_view name);
  Gate TargetRpcGate(std::string_view name, NetworkConnection* target);
  void SendOperation(NetOpKind kind, std::string_view name, NetworkConnection* target, const NetworkWriter& args);

  std::vector<SyncVarBase*> syncVars_;
  // Found once: the lookup skips components marked for destruction, and the network-destroy
  // handler must still see its identity's state.
  mutable NetworkIdentity* identity_ = nullptr;
  uint64_t dirtyBits_ = 0;
  double lastSendTime_ = -1e9;
  uint32_t invoking_ = 0;  // the operation the receive path is running now
  NetworkConnection* commandSender_ = nullptr;
};

template <class... Args, class... Values>
void EncodeArguments(NetworkWriter& writer, Values&&... values) {
  static_assert(sizeof...(Args) == sizeof...(Values), "wrong number of arguments for the operation");
  (NetCodec<std::decay_t<Args>>::Write(writer, static_cast<std::decay_t<Args>>(values)), ...);
}

template <class C, class... Args, class... Values>
bool NetworkBehaviour::SendCommand(void (C::*)(Args...), std::string_view name, Values&&... values) {
  const Gate gate = CommandGate(name);
  if (gate != Gate::Send) return gate == Gate::Refused;
  NetworkWriter args;
  EncodeArguments<Args...>(args, std::forward<Values>(values)...);
  SendOperation(NetOpKind::Command, name, nullptr, args);
  return true;
}

template <class C, class... Args, class... Values>
bool NetworkBehaviour::SendRpc(void (C::*)(Args...), std::string_view name, Values&&... values) {
  const Gate gate = RpcGate(name);
  if (gate != Gate::Send) return gate == Gate::Refused;
  NetworkWriter args;
  EncodeArguments<Args...>(args, std::forward<Values>(values)...);
  SendOperation(NetOpKind::ClientRpc, name, nullptr, args);
  return true;
}

template <class C, class... Args, class... Values>
bool NetworkBehaviour::SendTargetRpc(void (C::*)(NetworkConnection*, Args...), std::string_view name,
                                     NetworkConnection* target, Values&&... values) {
  const Gate gate = TargetRpcGate(name, target);
  if (gate != Gate::Send) return gate == Gate::Refused;
  NetworkWriter args;
  EncodeArguments<Args...>(args, std::forward<Values>(values)...);
  SendOperation(NetOpKind::TargetRpc, name, target, args);
  return true;
}

}  // namespace corvel::net
