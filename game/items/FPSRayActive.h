#pragma once
// A character's rays into the world. The shot half: gun shots and melee strikes traced along
// rays with spread and penetration, and bites that take what lies in a cone inside a sphere.
// Every peer traces the same shot from the same seed, so impacts show everywhere; the hits go
// to the struck colliders as "OnHit" and only the server's damage rule acts on them.
// The interaction half: a short ray from the camera whose every collider is asked what it is
// ("GetInfo", each frame) or is used ("Pickup" with the character, on the server): a box and the
// item behind it answer both.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace corvel {

class Collider;
struct DamagePackage;

class FPSRayActive : public Component {
public:
  bool Sorting = false;  // kept for scenes; the shot trace always goes nearest first
  // Objects with one of these tags are passed through by a shot.
  std::vector<std::string> IgnoreTag{"Player"};
  // Objects with one of these tags stop a ray once hit.
  std::vector<std::string> DestroyerTag{"Finish"};

  // How far the interaction ray reaches.
  static constexpr float kReach = 3;

  // The objects that answered the last CheckingRay, nearest first: what the HUD marks.
  std::vector<Ref<GameObject>> LookedAt;

  void Fields(FieldVisitor& v) override;

  // Every collider within kReach along the ray gets "GetInfo"; LookedAt keeps those that answered.
  void CheckingRay(const Vector3& origin, const Vector3& direction);
  // Server: every collider within kReach along the ray gets "Pickup" with this character's object.
  void ActiveRay(const Vector3& origin, const Vector3& direction);
  // The interacting client: the same with "PickupLocal".
  void ActiveLocalRay(const Vector3& origin, const Vector3& direction);

  // Traces `num` rays from `origin` along `direction` (spread in thousandths per axis, none when
  // `seed` is 0), each up to `size` metres and through at most `hitmax` objects; true when at
  // least one hit was sent.
  bool ShootRay(const Vector3& origin, const Vector3& direction, uint8_t num, uint8_t spread, uint8_t seed,
                uint8_t damage, float size, uint8_t hitmax, int id, uint8_t team);
  // Hits every collider within `size` of `origin` whose way from the origin is within the cone
  // cos >= `dot` around `forward`; true when at least one hit was sent.
  bool Overlap(const Vector3& origin, const Vector3& forward, uint8_t damage, float size, float dot, int id,
               uint8_t team);
  // The same choice as Overlap, sending nothing: true when some collider qualifies.
  bool OverlapTest(const Vector3& origin, const Vector3& forward, uint8_t damage, float size, float dot, int id,
                   uint8_t team);

private:
  // The objects of the colliders along the interaction ray, nearest first, each once, without
  // this character's own.
  std::vector<GameObject*> InteractionTargets(const Vector3& origin, const Vector3& direction) const;
  // Whether the collider belongs to this character (its own object or anything under its root).
  bool IsOwn(const Collider& collider) const;
  // The colliders an overlap strike takes, each with the way to it from the origin; with `log`,
  // every one in reach is logged by its root's name.
  std::vector<std::pair<Collider*, Vector3>> OverlapTargets(const Vector3& origin, const Vector3& forward, float size,
                                                            float dot, bool log) const;
};

}  // namespace corvel
