#pragma once
// Bakes triangles into Detour's navigation data with Recast: one tile over the whole level.

#include <string>
#include <vector>

#include "engine/nav/NavMeshSettings.h"

namespace corvel {

class NavGeometry;

class NavMeshBaker {
public:
  // The data of a single-tile Detour mesh; empty with `error` set when nothing walkable comes out
  // or a step fails.
  static std::vector<unsigned char> Bake(const NavGeometry& geometry, const NavMeshSettings& settings,
                                         std::string& error);
};

}  // namespace corvel
