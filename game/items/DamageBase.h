#pragma once
// What a thrown object or a blast carries of the one who made it: the thrower's NetID and team,
// which its hits name as their attacker.

#include <cstdint>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"

namespace corvel {

class DamageBase : public net::NetworkBehaviour {
public:
  net::SyncVar<int> OwnerID{this, 0};
  net::SyncVar<uint8_t> OwnerTeam{this, 0};

  void Fields(FieldVisitor& v) override;
};

}  // namespace corvel
