#pragma once
// The canvas pass of a world: after the world's views, each frame it walks the root canvases by
// sort order and hands their widgets to the backend as one frame of quads, cut into runs that
// share a texture and a clip (one draw call each). Installed in the render system the first time
// a canvas is enabled; it does nothing when the backend does not want a canvas (a headless world)
// or no canvas is shown. Owns the canvas's glyph atlas (the CJK font, glyphs baked on first use).

#include <string_view>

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
  World* world_ = nullptr;
  GlyphAtlas glyphs_;
  uint64_t glyphId_ = CanvasTexture::NewId();
  CanvasLayout layout_;
  CanvasFrame frame_;
};

}  // namespace corvel
