#include "engine/render/GlLinePass.h"

namespace corvel {

void GlLinePass::Draw(const RenderView&, std::span<const LineDraw>) {}

}  // namespace corvel
