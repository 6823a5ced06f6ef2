#include "engine/net/NetOperationTable.h"

#include <cstdlib>

#include "engine/core/Log.h"

namespace corvel::net {

uint32_t NetOperationId(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

const NetOperation* NetOperationTable::Find(std::string_view name) const {
  for (const NetOperation& op : ops_)
    if (op.name == name) return &op;
  return nullptr;
}

const NetOperation* NetOperationTable::Find(uint32_t id) const {
  for (const NetOperation& op : ops_)
    if (op.id == id) return &op;
  return nullptr;
}

void NetOperationTable::Add(std::string_view name, NetOpKind kind, int channel,
                            std::function<bool(NetworkBehaviour&, NetworkReader&, NetworkConnection*)> invoke) {
  const uint32_t id = NetOperationId(name);
  for (NetOperation& op : ops_) {
    if (op.name == name) {  // a subclass registers its own version of a base operation
      op.kind = kind;
      op.channel = channel;
      op.invoke = std::move(invoke);
      return;
    }
    if (op.id == id) {
      // Two names with one id would make peers call the wrong method: refuse to run.
      LogError(Str("Network operations ", op.name, " and ", name, " share the id ", id, "; rename one"));
      std::abort();
    }
  }
  ops_.push_back({std::string(name), id, kind, channel, std::move(invoke)});
}

}  // namespace corvel::net
