/*
 * Rocks its object by rotating it every frame about its own axes by Speed times the sine of world
 * time.
 */
#include "game/characters/CameraSwing.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"

namespace corvel {

void CameraSwing::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Speed", Speed);
}

void CameraSwing::Update() { transform().Rotate(Speed * std::sin(world().Time().Time()), Space::Self); }

}  // namespace corvel
