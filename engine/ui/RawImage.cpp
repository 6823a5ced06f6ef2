#include "engine/ui/RawImage.h"

#include "engine/core/FieldVisitor.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/UiTextures.h"

namespace corvel {

void RawImage::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("texture", texture);
  v.Floats("uvRect", &uvRect.x, 4);
}

void RawImage::Populate(CanvasRenderer& out, const CanvasNode& node) {
  World& w = out.CurrentWorld();
  const UiTextures::Entry* e = w.Service<UiTextures>().Get(w, texture);
  const Color c = DrawColor(node.alpha);
  // uvRect runs up from the bottom; the quad's v runs down from the top.
  const AtlasRegion uv{uvRect.x, 1 - uvRect.yMax(), uvRect.xMax(), 1 - uvRect.y};
  out.Element(node, texture, c);
  out.Quad(node, node.local, uv, c, e && e->loaded ? &e->texture : nullptr);
}

}  // namespace corvel
