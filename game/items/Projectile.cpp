/*
 * Runs a fuse from Start and, on the server, destroys the object when it runs out. The follow-up
 * object is made in OnDestroy rather than OnDead, so it appears however the projectile is
 * destroyed, on each peer where that happens.
 */
#include "game/items/Projectile.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace corvel {

void Projectile::Fields(FieldVisitor& v) {
  DamageBase::Fields(v);
  v("Duration", Duration);
  v("Spawn", Spawn);
  v("timeTemp", timeTemp);
  v("isQuitting", isQuitting);
}

void Projectile::Start() { timeTemp = world().Time().Time(); }

void Projectile::Update() {
  // Only the server ends it; its destruction reaches the clients, which leave their own Spawn.
  if (IsServer() && world().Time().Time() >= timeTemp + Duration) OnDead();
}

void Projectile::OnDead() {
  if (IsServer()) world().Destroy(&gameObject());
}

void Projectile::OnDestroy() {
  // Instantiating while the application shuts down would add objects to a world being torn down.
  if (isQuitting || !Spawn) return;
  const Transform& self = transform();
  GameObject* spawned = world().Instantiate(*Spawn, self.Position(), self.Rotation());
  if (!spawned) return;
  // The owner's id and team are copied only if the spawned object itself has a DamageBase;
  // otherwise it stays without them.
  if (auto* blast = spawned->GetComponent<DamageBase>()) {
    blast->OwnerID = OwnerID.Get();
    blast->OwnerTeam = OwnerTeam.Get();
  }
}

void Projectile::OnApplicationQuit() { isQuitting = true; }

void Projectile::PositionUpdate(const Vector3& position, const Quaternion& rotation, int id2) {
  OwnerID = id2;
  transform().SetPositionAndRotation(position, rotation);
}

}  // namespace corvel
