#pragma once
// One hit, as the weapons, projectiles, explosions and car impacts hand it to what they hit.

#include <cstdint>

#include "engine/math/Vector3.h"

namespace corvel {

struct DamagePackage {
  Vector3 Position;   // world point of the hit, where hit effects show
  Vector3 Direction;  // becomes the victim's directionHit and pushes its dead body
  Vector3 Normal;     // surface normal at the hit, orients hit effects
  uint8_t Damage = 0;
  int ID = -1;           // NetID of the attacker; -1 for none
  uint8_t Team = 0;      // the attacker's team; 0 harms everyone
  uint8_t DamageType = 0;
};

}  // namespace corvel
