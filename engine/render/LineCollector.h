#pragma once
// Gathers the lines a frame draws in the world, once per frame for every camera.

#include <vector>

#include "engine/render/RenderBackend.h"

namespace corvel {

class World;

class LineCollector {
public:
  void Collect(World& world);
  const std::vector<LineDraw>& Lines() const { return lines_; }

private:
  std::vector<LineDraw> lines_;  // reused from frame to frame
};

}  // namespace corvel
