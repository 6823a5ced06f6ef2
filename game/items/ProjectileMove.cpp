/*
 * Schedules its own destruction at Start, then moves along its forward axis every frame; with the
 * defaults it covers about 100 units.
 */
#include "game/items/ProjectileMove.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace corvel {

void ProjectileMove::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Speed", Speed);
  v("lifeTime", lifeTime);
}

void ProjectileMove::Start() { world().Destroy(&gameObject(), lifeTime); }

void ProjectileMove::Update() {
  Transform& self = transform();
  // Scaled by frame time: at Speed 100, a 0.02 s frame moves it 2 units.
  self.SetPosition(self.Position() + self.Forward() * (Speed * world().Time().DeltaTime()));
}

}  // namespace corvel
