#pragma once
// Gathers the lines a frame draws in the world, once per frame, and hands each camera those on
// its layers. The debug draw's shapes count as on the Default layer; a collider's outline and a
// line renderer's segments as on their object's. So a camera that leaves a layer out (a weapon
// view drawn over the world after clearing the depth) does not show that layer's lines either.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace corvel {

class Collider;
class World;

class LineCollector {
public:
  // Runs every frame, cameras or not, so that the debug draw's one-frame lines go with their frame.
  void Collect(World& world);
  // The lines on the layers of `cullingMask`: all of them, without a copy, when each is.
  std::span<const LineDraw> ForView(uint32_t cullingMask);
  const std::vector<LineDraw>& Lines() const { return lines_; }

private:
  // lines_ in runs of one layer.
  struct Run {
    size_t end;
    uint32_t layerBit;
  };
  // Closes the lines appended since the last run as a run on `layerBit`.
  void EndRun(uint32_t layerBit);

  // Reused from frame to frame.
  std::vector<LineDraw> lines_;
  std::vector<Run> runs_;
  std::vector<LineDraw> viewLines_;
  std::vector<Collider*> colliders_;
};

}  // namespace corvel
