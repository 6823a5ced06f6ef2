#include "engine/render/GlSpritePass.h"

namespace corvel {

void GlSpritePass::Draw(const RenderView&, std::span<const SpriteDraw>, const SpriteAtlas&) {}

}  // namespace corvel
