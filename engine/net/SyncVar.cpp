#include "engine/net/SyncVar.h"

#include "engine/net/NetworkBehaviour.h"

namespace corvel::net {

SyncVarBase::SyncVarBase(NetworkBehaviour* owner) : owner_(owner) {
  // Members are constructed in declaration order, bases first: the next bit is the count so far.
  const size_t index = owner->syncVars_.size();
  if (index >= 64) {
    LogError(Str("More than 64 sync vars on one component; the rest are not synchronised"));
    bit_ = 0;
    return;
  }
  bit_ = uint64_t{1} << index;
  owner->syncVars_.push_back(this);
}

bool SyncVarBase::ServerWrite() const { return owner_->IsServer(); }

void SyncVarBase::MarkDirty() const { owner_->SetDirtyBit(bit_); }

}  // namespace corvel::net
