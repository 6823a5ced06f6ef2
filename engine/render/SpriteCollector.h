#pragma once
// Gathers the sprites a frame draws in the world (once per frame) and hands each camera those on
// its layers, sorted from the farthest to the nearest. It owns the atlas they sample: the glyphs
// of 3-D text and the dot of particles. Text glyphs are placed once per frame; particles face
// each camera, so their quads are built per view from its orientation.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RenderBackend.h"

namespace corvel {

class World;

class SpriteCollector {
public:
  void Collect(World& world);
  // The sprites on the layers of `cullingMask`, farthest from `cameraPosition` first; particles
  // face a camera turned by `cameraRotation`.
  void ForView(const Vector3& cameraPosition, const Quaternion& cameraRotation, uint32_t cullingMask,
               std::vector<SpriteDraw>& out) const;
  SpriteAtlas Atlas() const;

private:
  struct Billboard {
    Vector3 centre;
    float halfSize;
    Color color;
    uint32_t layerBit;
  };

  GlyphAtlas glyphs_;
  // Reused from frame to frame.
  std::vector<SpriteDraw> placed_;
  std::vector<uint32_t> placedLayers_;
  std::vector<Billboard> billboards_;
  AtlasRegion dot_;
  mutable std::vector<std::pair<float, uint32_t>> order_;
  mutable std::vector<SpriteDraw> unsorted_;
};

}  // namespace corvel
