/*
 * Lists the owner's id and team after the network base's own fields.
 */
#include "game/items/DamageBase.h"

#include "engine/core/FieldVisitor.h"

namespace corvel {

void DamageBase::Fields(FieldVisitor& v) {
  net::NetworkBehaviour::Fields(v);
  v("OwnerID", OwnerID);
  v("OwnerTeam", OwnerTeam);
}

}  // namespace corvel
