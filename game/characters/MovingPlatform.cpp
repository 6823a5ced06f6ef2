/*
 * Start records where the platform stands; each physics step then adds to a running time and
 * computes the position afresh from both, instead of nudging the last one.
 */
#include "game/characters/MovingPlatform.h"

#include <cmath>

#include "engine/core/FieldVisitor.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace corvel {

void MovingPlatform::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v("Offset", Offset);
  v("Period", Period);
}

void MovingPlatform::Start() {
  start_ = transform().LocalPosition();
  elapsed_ = 0;
}

void MovingPlatform::FixedUpdate() {
  elapsed_ += world().Time().DeltaTime();
  transform().SetLocalPosition(PositionAt(elapsed_));
}

Vector3 MovingPlatform::PositionAt(double elapsed) const {
  if (Period <= 0) return start_;
  // Elapsed 5 with Period 4 gives phase 0.25 and along 0.5, halfway out.
  const double phase = std::fmod(elapsed, static_cast<double>(Period)) / Period;
  // 0 at the start, 1 at the far end half a period later.
  const float along = static_cast<float>((1 - std::cos(2 * 3.14159265358979323846 * phase)) / 2);
  return start_ + Offset * along;
}

}  // namespace corvel
