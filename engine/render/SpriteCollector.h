#pragma once
// Gathers the sprites a frame draws in the world (once per frame) and hands each camera those on
// its layers, sorted from the farthest to the nearest. It owns the atlas they sample.

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/RenderBackend.h"

namespace corvel {

class World;

class SpriteCollector {
public:
  void Collect(World& world);
  // The sprites on the layers of `cullingMask`, farthest from `cameraPosition` first.
  void ForView(const Vector3& cameraPosition, uint32_t cullingMask, std::vector<SpriteDraw>& out) const;
  SpriteAtlas Atlas() const { return {}; }
};

}  // namespace corvel
