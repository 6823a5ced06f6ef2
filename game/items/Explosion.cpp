#include "game/items/Explosion.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/DamagePackage.h"

namespace corvel {

namespace {

// The ray towards a collider reaches a little past its centre, so its own surface is found.
constexpr float kRayOvershoot = 0.2f;
constexpr float kUpwardsModifier = 3;

}  // namespace

void Explosion::Fields(FieldVisitor& v) {
  DamageBase::Fields(v);
  v("IgnoreTeam", IgnoreTeam);
  v("Duration", Duration);
  v("Force", Force);
  v("Radius", Radius);
  v("Damage", Damage);
  v("BlockerTag", BlockerTag);
}

void Explosion::Start() {
  Explode();
  world().Destroy(&gameObject(), Duration);
}

void Explosion::Explode() {
  const Vector3 centre = transform().Position();
  for (Collider* collider : Physics::OverlapSphere(centre, Radius)) {
    const Vector3 to = collider->transform().Position() - centre;
    const float d = to.Magnitude();
    // A collider centred on the blast gives no way to look along; it is hit straight up.
    const Vector3 dir = d > 1e-5f ? to / d : Vector3::Up();
    for (const RaycastHit& hit : Physics::RaycastAll(centre, dir, d + kRayOvershoot)) {
      if (!hit.collider) continue;
      if (Rigidbody* body = hit.collider->AttachedRigidbody())
        body->AddExplosionForce(Force, centre, Radius, kUpwardsModifier, ForceMode::Impulse);
      DamagePackage pack;
      pack.Position = hit.point;
      pack.Direction = dir * Force;
      pack.Normal = hit.normal;
      pack.Damage = Damage;
      pack.ID = OwnerID;
      pack.Team = IgnoreTeam ? OwnerTeam.Get() : uint8_t{0};
      pack.DamageType = 0;
      hit.collider->gameObject().SendMessage("OnHit", pack);
    }
  }
}

}  // namespace corvel
