/*
 * Turns the root canvases into one frame of batched triangles for the backend. Draw lays out the
 * trees, lets each visible graphic ask for its glyphs, then has each populate, which calls back
 * into Quad and Element. Quad stores vertices in staging_ and a box in boxes_ in drawing order and
 * assigns the quad's index to a run; Draw then copies the vertices out run by run. CurrentWorld
 * may be used only while Draw is running, as world_ is null otherwise.
 */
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

// Quads without a texture share this one and so its id, which lets them join the same run.
constexpr CanvasTexture kWhite{};

// Strictly: quads that only touch do not overlap.
bool Overlap(const UiRect& a, const UiRect& b) {
  // Boxes 0 to 10 and 10 to 20 fail at 10 < 10, so adjoining slots do not keep each other from
  // being batched.
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

UiRect Union(const UiRect& a, const UiRect& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.xMax(), b.xMax()) - x0, std::max(a.yMax(), b.yMax()) - y0};
}

}  // namespace

CanvasRenderer& CanvasRenderer::Of(World& world) {
  RenderSystem& render = RenderSystem::Of(world);
  if (auto* pass = dynamic_cast<CanvasRenderer*>(render.GetScreenPass())) return *pass;
  auto pass = std::make_unique<CanvasRenderer>();
  // Taken before the move, after which the local pointer is empty.
  CanvasRenderer& raw = *pass;
  render.SetScreenPass(std::move(pass));
  return raw;
}

CanvasTexture CanvasRenderer::GlyphTexture() const { return {&glyphs_.Pixels(), glyphId_, glyphs_.Version()}; }

void CanvasRenderer::Draw(World& world, RenderBackend& backend, int width, int height) {
  CanvasRegistry& registry = world.Service<CanvasRegistry>();
  // Leaves before frame_ is touched, so LastFrame still gives the last frame that was built.
  if (registry.Empty() || !backend.WantsCanvas()) return;
  world_ = &world;
  layout_.Clear();
  for (Canvas* canvas : registry.Roots()) layout_.Add(*canvas);

  // Every text asks for its glyphs before any reads a region: a start-over moves all of them.
  glyphs_.BeginFrame();
  // The same test as for Populate below, so every graphic that populates has had its turn to ask
  // for glyphs.
  for (const CanvasNode& node : layout_.nodes)
    if (node.graphic && node.alpha > 0) node.graphic->RequireGlyphs(glyphs_, node);

  frame_.Clear();
  frame_.width = width;
  frame_.height = height;
  // Only the count is reset: the runs stay allocated, and their quad lists keep their capacity for
  // the next frame.
  runCount_ = 0;
  staging_.clear();
  boxes_.clear();
  for (const CanvasNode& node : layout_.nodes)
    if (node.graphic && node.alpha > 0) node.graphic->Populate(*this, node);

  frame_.vertices.reserve(staging_.size());
  for (size_t r = 0; r < runCount_; ++r) {
    const Run& run = runs_[r];
    CanvasBatch& b = frame_.batches.emplace_back();
    b.texture = run.texture;
    b.clipped = run.clipped;
    b.clip = run.clip;
    b.first = frame_.vertices.size();
    // Quad q owns the six vertices from q * 6, so quad 3 is copied from 18 to 23.
    for (uint32_t q : run.quads)
      frame_.vertices.insert(frame_.vertices.end(), staging_.begin() + q * 6, staging_.begin() + q * 6 + 6);
    b.count = frame_.vertices.size() - b.first;
  }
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
    // Rounded outwards to whole pixels: a clip from 10.4 to 20.2 becomes 10 with a width of 21 -
    // 10 = 11, keeping the partly covered pixels at both edges.
    clip = {static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
            static_cast<int>(std::ceil(c.xMax()) - std::floor(c.x)), static_cast<int>(std::ceil(c.yMax()) - std::floor(c.y))};
    if (clip.width <= 0 || clip.height <= 0) return;
  }
  const Affine2 m = node.ToScreen();
  const Color32 c = color.ToColor32();
  // Indexes boxes_ and, times six, staging_. The early returns above come before either grows,
  // which keeps the two in step.
  const uint32_t quad = static_cast<uint32_t>(boxes_.size());
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Six calls make two triangles that share the diagonal from bottom left to top right.
  auto corner = [&](float x, float y, float u, float v) {
    const Vector2 p = m.Apply({x, y});
    // True just for the quad's first corner, which starts the box; the other corners widen it.
    if (staging_.size() == quad * 6u) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
    }
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
    staging_.push_back({p.x, p.y, u, v, c.r, c.g, c.b, c.a});
  };
  // The picture's top row is its v = 0: the rect's top edge.
  corner(local.xMin(), local.yMax(), uv.u0, uv.v0);
  corner(local.xMin(), local.yMin(), uv.u0, uv.v1);
  corner(local.xMax(), local.yMax(), uv.u1, uv.v0);
  corner(local.xMax(), local.yMax(), uv.u1, uv.v0);
  corner(local.xMin(), local.yMin(), uv.u0, uv.v1);
  corner(local.xMax(), local.yMin(), uv.u1, uv.v1);
  const UiRect box{x0, y0, x1 - x0, y1 - y0};
  boxes_.push_back(box);

  // The latest run of this texture and clip that the quad can join without passing over a quad
  // it overlaps.
  Run* target = nullptr;
  // Walks back from the newest run. With slot backgrounds in run 0 and labels in run 1, the next
  // slot's background differs from run 1 in texture but overlaps nothing there, so it goes on and
  // joins run 0.
  for (size_t r = runCount_, steps = 0; r-- > 0 && steps < kLookBack; ++steps) {
    Run& run = runs_[r];
    // Tested before any overlap: quads within a run keep their order, so the new one is still
    // drawn over those it covers.
    if (run.texture.id == t.id && run.clipped == clipped && (!clipped || run.clip == clip)) {
      target = &run;
      break;
    }
    if (!Overlap(run.bounds, box)) continue;
    // Giving up here costs at most an extra draw call; the drawing order stays right.
    if (run.quads.size() > kBoxChecks) break;
    bool blocked = false;
    for (uint32_t q : run.quads)
      if (Overlap(boxes_[q], box)) {
        blocked = true;
        break;
      }
    if (blocked) break;
  }
  if (!target) {
    // Takes a run left from an earlier frame if there is one, so every field must be set again
    // below.
    if (runCount_ == runs_.size()) runs_.emplace_back();
    target = &runs_[runCount_++];
    target->texture = t;
    target->clipped = clipped;
    target->clip = clip;
    target->bounds = box;
    target->quads.clear();
  } else {
    // The texture may have changed since the run began; runs match by id alone, so the run takes
    // over the newer version.
    target->texture.version = t.version;
    target->bounds = Union(target->bounds, box);
  }
  target->quads.push_back(quad);
}

void CanvasRenderer::Element(const CanvasNode& node, std::string_view texture, const Color& color, std::string_view text) {
  const Affine2 m = node.ToScreen();
  const UiRect& r = node.local;
  // All four corners are mapped, since under rotation any of them can be the outermost.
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
