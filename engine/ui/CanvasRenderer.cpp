#include "engine/ui/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRegistry.h"
#include "engine/ui/Graphic.h"

namespace corvel {

namespace {

constexpr CanvasTexture kWhite{};

}  // namespace

CanvasRenderer& CanvasRenderer::Of(World& world) {
  RenderSystem& render = RenderSystem::Of(world);
  if (auto* pass = dynamic_cast<CanvasRenderer*>(render.GetScreenPass())) return *pass;
  auto pass = std::make_unique<CanvasRenderer>();
  CanvasRenderer& raw = *pass;
  render.SetScreenPass(std::move(pass));
  return raw;
}

CanvasTexture CanvasRenderer::GlyphTexture() const { return {&glyphs_.Pixels(), glyphId_, glyphs_.Version()}; }

void CanvasRenderer::Draw(World& world, RenderBackend& backend, int width, int height) {
  CanvasRegistry& registry = world.Service<CanvasRegistry>();
  if (registry.Empty() || !backend.WantsCanvas()) return;
  world_ = &world;
  layout_.Clear();
  for (Canvas* canvas : registry.Roots()) layout_.Add(*canvas);

  // Every text asks for its glyphs before any reads a region: a start-over moves all of them.
  glyphs_.BeginFrame();
  for (const CanvasNode& node : layout_.nodes)
    if (node.graphic && node.alpha > 0) node.graphic->RequireGlyphs(glyphs_, node);

  frame_.Clear();
  frame_.width = width;
  frame_.height = height;
  for (const CanvasNode& node : layout_.nodes)
    if (node.graphic && node.alpha > 0) node.graphic->Populate(*this, node);
  backend.DrawCanvas(frame_);
  world_ = nullptr;
}

void CanvasRenderer::Quad(const CanvasNode& node, const UiRect& local, const AtlasRegion& uv, const Color& color,
                          const CanvasTexture* texture) {
  if (local.width == 0 || local.height == 0 || color.a <= 0) return;
  const CanvasTexture& t = texture ? *texture : kWhite;
  CanvasClip clip;
  const bool clipped = node.clip >= 0;
  if (clipped) {
    const UiRect& c = layout_.clips[static_cast<size_t>(node.clip)];
    clip = {static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
            static_cast<int>(std::ceil(c.xMax()) - std::floor(c.x)), static_cast<int>(std::ceil(c.yMax()) - std::floor(c.y))};
    if (clip.width <= 0 || clip.height <= 0) return;
  }
  if (frame_.batches.empty() || frame_.batches.back().texture.id != t.id || frame_.batches.back().clipped != clipped ||
      (clipped && !(frame_.batches.back().clip == clip))) {
    CanvasBatch& b = frame_.batches.emplace_back();
    b.texture = t;
    b.clipped = clipped;
    b.clip = clip;
    b.first = frame_.vertices.size();
  }
  const Affine2 m = node.ToScreen();
  const Color32 c = color.ToColor32();
  auto corner = [&](float x, float y, float u, float v) {
    const Vector2 p = m.Apply({x, y});
    frame_.vertices.push_back({p.x, p.y, u, v, c.r, c.g, c.b, c.a});
  };
  // The picture's top row is its v = 0: the rect's top edge.
  corner(local.xMin(), local.yMax(), uv.u0, uv.v0);
  corner(local.xMin(), local.yMin(), uv.u0, uv.v1);
  corner(local.xMax(), local.yMax(), uv.u1, uv.v0);
  corner(local.xMax(), local.yMax(), uv.u1, uv.v0);
  corner(local.xMin(), local.yMin(), uv.u0, uv.v1);
  corner(local.xMax(), local.yMin(), uv.u1, uv.v1);
  frame_.batches.back().count += 6;
}

void CanvasRenderer::Element(const CanvasNode& node, std::string_view texture, const Color& color, std::string_view text) {
  const Affine2 m = node.ToScreen();
  const UiRect& r = node.local;
  const Vector2 p[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMax(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                        m.Apply({r.xMax(), r.yMax()})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vector2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  frame_.elements.push_back({x0, y0, x1 - x0, y1 - y0, texture, color, text});
}

}  // namespace corvel
