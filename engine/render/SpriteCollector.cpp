#include "engine/render/SpriteCollector.h"

namespace corvel {

void SpriteCollector::Collect(World&) {}

void SpriteCollector::ForView(const Vector3&, uint32_t, std::vector<SpriteDraw>& out) const { out.clear(); }

}  // namespace corvel
