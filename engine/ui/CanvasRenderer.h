#pragma once
// The canvas pass of a world: after the world's views, each frame it walks the root canvases by
// sort order and hands their widgets to the backend as one frame of quads, cut into runs that
// share a texture and a clip (one draw call each). A quad joins an earlier run of its texture
// when it overlaps nothing drawn between (a few runs back at most), so a grid of slots with an
// icon and a label each costs a few draw calls, not three per slot; overlapping quads keep the
// hierarchy's order. Installed in the render system the first time
// a canvas is enabled; it does nothing when the backend does not want a canvas (a headless world)
// or no canvas is shown. Owns the canvas's glyph atlas (the CJK font, glyphs baked on first use).

#include <string_view>
#include <vector>

#include "engine/render/CanvasDraw.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/ScreenPass.h"
#include "engine/ui/CanvasLayout.h"

namespace corvel {

class CanvasRenderer final : public ScreenPass {
public:
  // The world's canvas pass, installed on first use.
  static CanvasRenderer& Of(World& world);

  void Draw(World& world, RenderBackend& backend, int width, int height) override;

  GlyphAtlas& Glyphs() { return glyphs_; }
  // The atlas as a texture of this frame.
  CanvasTexture GlyphTexture() const;

  // ---- for graphics while they populate ----
  World& CurrentWorld() { return *world_; }
  // A quad of `local` (the node's local units) sampling `uv` (0..1 from the picture's top left)
  // of `texture` (null: plain white).
  void Quad(const CanvasNode& node, const UiRect& local, const AtlasRegion& uv, const Color& color,
            const CanvasTexture* texture);
  // The record of one widget: its rect's box on screen.
  void Element(const CanvasNode& node, std::string_view texture, const Color& color, std::string_view text = {});

  // Of the last frame built.
  const CanvasFrame& LastFrame() const { return frame_; }
  int LastBatches() const { return static_cast<int>(frame_.batches.size()); }

private:
  // Runs this far back are tried for a quad; a run holding more quads than kBoxChecks whose
  // bounds overlap the quad's is taken as overlapping it, which bounds the cost per quad.
  static constexpr int kLookBack = 8;
  static constexpr size_t kBoxChecks = 64;

  struct Run {
    CanvasTexture texture;
    bool clipped = false;
    CanvasClip clip;
    UiRect bounds;                // of its quads, in pixels
    std::vector<uint32_t> quads;  // into boxes_ and staging_ (six vertices each)
  };

  World* world_ = nullptr;
  GlyphAtlas glyphs_;
  uint64_t glyphId_ = CanvasTexture::NewId();
  CanvasLayout layout_;
  CanvasFrame frame_;
  // Reused from frame to frame.
  std::vector<Run> runs_;
  size_t runCount_ = 0;
  std::vector<CanvasVertex> staging_;
  std::vector<UiRect> boxes_;
};

}  // namespace corvel
