#pragma once
// A spawn point of the level. Index is what spawn requests name; the object's x and z scale is
// the area over which SpawnPoint spreads its points.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace corvel {

class PlayerSpawner : public Component {
public:
  // Added to the ground point, so that a character does not start inside the floor.
  Vector3 Offset{0, 1, 0};
  int Index = 0;

  void Fields(FieldVisitor& v) override;

  // A random whole-metre point of the area, put on the ground.
  Vector3 SpawnPoint();
  // The ground below `position` (within 1000 m) plus Offset; `position` itself when there is
  // no ground or no physics in this world.
  Vector3 DetectGround(const Vector3& position);
};

}  // namespace corvel
