/*
 * Finds what a character's rays and strikes touch and reports it by message. The interaction calls
 * share one target list and differ only in the message they send. ShootRay derives its directions
 * from the seed and walks the hits of each ray, while Overlap and OverlapTest share one cone test.
 * All of them leave out the character's own colliders. Damage is not applied here: each hit is
 * packed into a DamagePackage and sent as "OnHit" to the struck object.
 */
#include "game/items/FPSRayActive.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/characters/DamagePackage.h"
#include "game/characters/ShotParameters.h"

namespace corvel {

namespace {

// Needed besides the length test in InteractionTargets: a NaN component makes the squared length
// NaN, and NaN <= 0 is false, so it would slip through.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An empty tag list matches nothing, so clearing IgnoreTag lets shots hit every tag.
bool HasAnyTag(const GameObject& object, const std::vector<std::string>& tags) {
  return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) { return object.CompareTag(tag); });
}

}  // namespace

void FPSRayActive::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Sorting", Sorting);
  v("IgnoreTag", IgnoreTag);
  v("DestroyerTag", DestroyerTag);
}

bool FPSRayActive::IsOwn(const Collider& collider) const {
  const GameObject& object = collider.gameObject();
  if (&object == &gameObject()) return true;
  // A collider on a root object is its own root; that root is this character only when it is
  // this character's object, handled above, or this character's root.
  return &object.transform().Root() == &transform().Root();
}

std::vector<GameObject*> FPSRayActive::InteractionTargets(const Vector3& origin, const Vector3& direction) const {
  std::vector<GameObject*> targets;
  if (!Finite(origin) || !Finite(direction) || direction.SqrMagnitude() <= 0) return targets;
  // Trigger colliders are asked for explicitly, so objects that have only a trigger volume can
  // still be looked at and picked up.
  for (const RaycastHit& hit :
       Physics::RaycastAll(origin, direction.Normalized(), kReach, Physics::kAllLayers, QueryTriggerInteraction::Collide)) {
    if (!hit.collider || IsOwn(*hit.collider)) continue;
    GameObject* object = &hit.collider->gameObject();
    // An object with two colliders on the ray answers once.
    if (std::find(targets.begin(), targets.end(), object) == targets.end()) targets.push_back(object);
  }
  return targets;
}

void FPSRayActive::CheckingRay(const Vector3& origin, const Vector3& direction) {
  // Cleared before the ray is cast, so looking at nothing, or passing an invalid ray, leaves no
  // object marked from the previous call.
  LookedAt.clear();
  for (GameObject* object : InteractionTargets(origin, direction))
    if (object->SendMessage("GetInfo")) LookedAt.emplace_back(object);
}

void FPSRayActive::ActiveRay(const Vector3& origin, const Vector3& direction) {
  GameObject* character = &gameObject();
  for (GameObject* object : InteractionTargets(origin, direction)) object->SendMessage("Pickup", character);
}

void FPSRayActive::ActiveLocalRay(const Vector3& origin, const Vector3& direction) {
  GameObject* character = &gameObject();
  for (GameObject* object : InteractionTargets(origin, direction)) object->SendMessage("PickupLocal", character);
}

bool FPSRayActive::ShootRay(const Vector3& origin, const Vector3& direction, uint8_t num, uint8_t spread,
                            uint8_t seed, uint8_t damage, float size, uint8_t hitmax, int id, uint8_t team) {
  if (num == 0) return false;
  ShotParameters shot;
  shot.direction = direction;
  shot.num = num;
  shot.spread = spread;
  shot.seed = seed;
  bool sent = false;
  // The directions depend only on the values stored in `shot`, with no local random draw, which is
  // what lets peers given the same seed trace the same rays.
  for (const Vector3& dir : shot.RayDirections()) {
    // The count restarts for each ray, so with `num` 3 and `hitmax` 2 one shot can send up to six
    // hits.
    int hits = 0;
    for (const RaycastHit& hit : Physics::RaycastAll(origin, dir, size, Physics::kAllLayers)) {
      if (!hit.collider) continue;
      GameObject& object = hit.collider->gameObject();
      // Skipped colliders do not reach the counter below. With `hitmax` 2, a ray crossing an
      // ignored object and then B, C and D hits B and C.
      if (HasAnyTag(object, IgnoreTag) || IsOwn(*hit.collider)) continue;
      DamagePackage pack;
      pack.Position = hit.point;
      pack.Direction = dir;
      pack.Normal = hit.normal;
      pack.Damage = damage;
      pack.ID = id;
      pack.Team = team;
      pack.DamageType = 0;
      // The receiver may destroy or disable the object; read its tags first.
      const bool destroyer = HasAnyTag(object, DestroyerTag);
      object.SendMessage("OnHit", pack);
      sent = true;
      // The count is raised before the comparison, so a `hitmax` of 0 still lets the first hit
      // through, just as 1 does.
      if (++hits >= hitmax || destroyer) break;
    }
  }
  return sent;
}

std::vector<std::pair<Collider*, Vector3>> FPSRayActive::OverlapTargets(const Vector3& origin,
                                                                        const Vector3& forward, float size,
                                                                        float dot, bool log) const {
  std::vector<std::pair<Collider*, Vector3>> targets;
  for (Collider* collider : Physics::OverlapSphere(origin, size)) {
    if (!collider || IsOwn(*collider)) continue;
    // What the strike reached, in the cone or not: which way a bite went wrong shows here.
    if (log) LogInfo(Str("Overlap ", collider->transform().Root().gameObject().Name()));
    const Vector3 way = (collider->transform().Position() - origin).Normalized();
    // The way leads to the collider's transform position, not to its nearest surface point. With a
    // unit `forward`, a `dot` of 0.5 accepts positions up to 60 degrees off it, so a large object
    // can overlap the sphere and still be left out.
    if (Vector3::Dot(way, forward) >= dot) targets.emplace_back(collider, way);
  }
  return targets;
}

bool FPSRayActive::Overlap(const Vector3& origin, const Vector3& forward, uint8_t damage, float size, float dot,
                           int id, uint8_t team) {
  bool sent = false;
  for (const auto& [collider, way] : OverlapTargets(origin, forward, size, dot, true)) {
    GameObject& object = collider->gameObject();
    DamagePackage pack;
    // A sphere query yields no contact point or surface normal, so the object's position and the
    // way from the origin stand in for them.
    pack.Position = object.transform().Position();
    pack.Direction = forward;
    pack.Normal = way;
    pack.Damage = damage;
    pack.ID = id;
    pack.Team = team;
    pack.DamageType = 0;
    object.SendMessage("OnHit", pack);
    sent = true;
  }
  return sent;
}

// The unnamed parameters keep the argument list equal to Overlap's; damage, id and team have no
// part in the choice of targets.
bool FPSRayActive::OverlapTest(const Vector3& origin, const Vector3& forward, uint8_t, float size, float dot, int,
                               uint8_t) {
  return !OverlapTargets(origin, forward, size, dot, false).empty();
}

}  // namespace corvel
