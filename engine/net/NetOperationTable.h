#pragma once
// The networked operations of a NetworkBehaviour class, registered by name once per class:
//
//   static void NetOperations(NetOperationTable& t) {
//     Base::NetOperations(t);
//     t.Command("CmdOnDead", &DamageManager::CmdOnDead);
//     t.ClientRpc("RpcODead", &DamageManager::RpcODead);
//     t.TargetRpc("TargetReciveItem", &CharacterSystem::TargetReciveItem, 0);
//   }
//   const NetOperationTable& Operations() const override { return NetOperationTable::Of<DamageManager>(); }
//
// Each operation travels under a numeric id every peer derives from its name (32-bit FNV-1a),
// on its channel (0 unless given). Arguments are read with NetCodec in declaration order.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/net/NetCodec.h"
#include "engine/net/NetworkReader.h"

namespace corvel::net {

class NetworkBehaviour;
class NetworkConnection;

enum class NetOpKind : uint8_t { Command, ClientRpc, TargetRpc };

uint32_t NetOperationId(std::string_view name);

struct NetOperation {
  std::string name;
  uint32_t id = 0;
  NetOpKind kind = NetOpKind::Command;
  int channel = 0;
  // Reads the arguments and calls the method; false when the arguments were malformed.
  std::function<bool(NetworkBehaviour&, NetworkReader&, NetworkConnection*)> invoke;
};

class NetOperationTable {
public:
  template <class C, class... Args>
  void Command(std::string_view name, void (C::*method)(Args...), int channel = 0) {
    Add(name, NetOpKind::Command, channel, Invoker(method));
  }
  template <class C, class... Args>
  void ClientRpc(std::string_view name, void (C::*method)(Args...), int channel = 0) {
    Add(name, NetOpKind::ClientRpc, channel, Invoker(method));
  }
  // The method's first parameter is the target connection (the client's connection to the server
  // when it runs).
  template <class C, class... Args>
  void TargetRpc(std::string_view name, void (C::*method)(NetworkConnection*, Args...), int channel = 0) {
    Add(name, NetOpKind::TargetRpc, channel,
        [method](NetworkBehaviour& b, NetworkReader& r, NetworkConnection* conn) {
          std::tuple<std::decay_t<Args>...> args{NetCodec<std::decay_t<Args>>::Read(r)...};
          if (r.Failed()) return false;
          std::apply([&](auto&... a) { (static_cast<C&>(b).*method)(conn, a...); }, args);
          return true;
        });
  }

  const NetOperation* Find(std::string_view name) const;
  const NetOperation* Find(uint32_t id) const;
  const std::vector<NetOperation>& All() const { return ops_; }

  // The table of class T, built once from T::NetOperations.
  template <class T>
  static const NetOperationTable& Of() {
    static const NetOperationTable table = [] {
      NetOperationTable t;
      T::NetOperations(t);
      return t;
    }();
    return table;
  }

private:
  template <class C, class... Args>
  static std::function<bool(NetworkBehaviour&, NetworkReader&, NetworkConnection*)> Invoker(void (C::*method)(Args...)) {
    return [method](NetworkBehaviour& b, NetworkReader& r, NetworkConnection*) {
      // Braced initialisation reads the arguments left to right.
      std::tuple<std::decay_t<Args>...> args{NetCodec<std::decay_t<Args>>::Read(r)...};
      if (r.Failed()) return false;
      std::apply([&](auto&... a) { (static_cast<C&>(b).*method)(a...); }, args);
      return true;
    };
  }
  void Add(std::string_view name, NetOpKind kind, int channel,
           std::function<bool(NetworkBehaviour&, NetworkReader&, NetworkConnection*)> invoke);

  std::vector<NetOperation> ops_;
};

}  // namespace corvel::net
