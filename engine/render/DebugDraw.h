#pragma once
// Lines drawn for the developer, in the world: shapes asked for from code, and every collider's
// outline while `showColliders` is on. One per world (a world service).

namespace corvel {

class DebugDraw {
public:
  bool showColliders = false;
};

}  // namespace corvel
