#include "engine/render/NullRenderBackend.h"

namespace corvel {

void NullRenderBackend::BeginFrame(int width, int height) {
  width_ = width;
  height_ = height;
  views_ = 0;
  draws_ = 0;
  recorded_.clear();
}

void NullRenderBackend::DrawView(const RenderView& view, std::span<const DrawCall> draws) {
  ++views_;
  draws_ += static_cast<int>(draws.size());
  totalDraws_ += static_cast<int64_t>(draws.size());
  if (record) recorded_.push_back({view, {draws.begin(), draws.end()}});
}

void NullRenderBackend::EndFrame() { ++frames_; }

}  // namespace corvel
