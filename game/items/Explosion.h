#pragma once
// A blast, run where it appears on every peer: every collider within Radius is looked for along
// a ray from the centre, and everything on that ray is pushed and sent a hit with the thrower's
// identity. Damage does not fall off with distance; the push does. Only the server's copies of
// what is hit lower hit points.

#include <cstdint>
#include <string>
#include <vector>

#include "game/items/DamageBase.h"

namespace corvel {

class Explosion : public DamageBase {
public:
  // Spares the thrower's teammates; otherwise every hit carries team 0 and hurts everyone.
  bool IgnoreTeam = false;
  float Duration = 3;
  float Force = 100;
  float Radius = 30;
  uint8_t Damage = 100;
  std::vector<std::string> BlockerTag{"Scene"};

  void Fields(FieldVisitor& v) override;
  void Start() override;

  // The blast itself (Start runs it once).
  void Explode();
};

}  // namespace corvel
