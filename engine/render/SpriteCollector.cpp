/*
 * Gathers glyphs and particles once per frame, then builds a sorted sprite list for each camera.
 * Collect has to run before ForView and Atlas, which read what it fills. Glyph quads are shared by
 * the cameras as placed, while particles are kept as a centre and half size because their quads
 * turn with each camera.
 */
#include "engine/render/SpriteCollector.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/TextMesh.h"

namespace corvel {

namespace {

uint32_t LayerBit(const Component& c) {
  const int layer = c.gameObject().Layer();
  return layer >= 0 && layer < 32 ? 1u << layer : 0;
}

}  // namespace

void SpriteCollector::Collect(World& world) {
  placed_.clear();
  placedLayers_.clear();
  billboards_.clear();
  const RenderRegistry& registry = world.Service<RenderRegistry>();

  // Every text asks for its glyphs before any reads a region: a start-over of the atlas while
  // asking moves all of them.
  glyphs_.BeginFrame();
  for (TextMesh* text : registry.Texts())
    if (text->IsVisible() && !text->text.empty()) text->RequireGlyphs(glyphs_);
  for (TextMesh* text : registry.Texts()) {
    if (!text->IsVisible() || text->text.empty()) continue;
    text->AppendSprites(glyphs_, placed_);
    // Growing the layers to the length of placed_ gives this text's bit to just the quads it
    // added, so both vectors keep matching indices.
    placedLayers_.resize(placed_.size(), LayerBit(*text));
  }

  for (const ParticleSystem* system : registry.ParticleSystems()) {
    if (!system->IsVisible() || system->ParticleCount() == 0) continue;
    // Fetched only while no billboard is stored, so a frame without particles never asks for the
    // dot.
    if (billboards_.empty()) dot_ = glyphs_.Dot();
    const uint32_t layerBit = LayerBit(*system);
    for (int i = 0, n = system->ParticleCount(); i < n; ++i) {
      const ParticleSystem::Drawn d = system->Particle(i);
      if (d.size <= 0) continue;
      billboards_.push_back({d.position, d.size / 2, d.color, layerBit});
    }
  }
}

void SpriteCollector::ForView(const Vector3& cameraPosition, const Quaternion& cameraRotation, uint32_t cullingMask,
                              std::vector<SpriteDraw>& out) const {
  out.clear();
  unsorted_.clear();
  for (size_t i = 0; i < placed_.size(); ++i)
    if (cullingMask & placedLayers_[i]) unsorted_.push_back(placed_[i]);
  // Particles take the camera's own axes, so they all lie parallel to its image plane.
  const Vector3 right = cameraRotation * Vector3::Right(), up = cameraRotation * Vector3::Up();
  for (const Billboard& b : billboards_) {
    if (!(cullingMask & b.layerBit)) continue;
    SpriteDraw& s = unsorted_.emplace_back();
    s.centre = b.centre;
    s.right = right * b.halfSize;
    s.up = up * b.halfSize;
    s.u0 = dot_.u0;
    s.v0 = dot_.v0;
    s.u1 = dot_.u1;
    s.v1 = dot_.v1;
    s.color = b.color;
  }

  // Farthest first for blending; ties keep the collection order, so frames do not flicker.
  order_.clear();
  // Squared distances sort like distances without the root, and sorting small pairs avoids moving
  // whole sprites about.
  for (size_t i = 0; i < unsorted_.size(); ++i)
    order_.emplace_back((unsorted_[i].centre - cameraPosition).SqrMagnitude(), static_cast<uint32_t>(i));
  std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  out.reserve(order_.size());
  for (const auto& [distance, index] : order_) out.push_back(unsorted_[index]);
}

SpriteAtlas SpriteCollector::Atlas() const {
  const Image& pixels = glyphs_.Pixels();
  return {pixels.Empty() ? nullptr : &pixels, glyphs_.Version()};
}

}  // namespace corvel
